// The welder's Modbus signals of DeviceOperationModel: registered on the
// controller under the welder's address, kept there by the control loop, and
// moved with that address.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <velk_sdk/register_control.h>
#include <velk_sdk/velk_exception.h>

#include "agent_log.h"
#include "device_operation_model.h"
#include "device_operation_model_p.h"
#include "guarded_call.h"
#include "switch_off_text.h"

namespace {

using weld_agent::guarded;

const int kModbusSlave = 1;

using tesk::common_interface::ModbusInput;
using tesk::common_interface::ModbusInputRegister;
using tesk::common_interface::ModbusOutput;

struct SignalSpec
{
    const char* name;
    tesk::common_interface::ModbusSignalType kind;
    int (AbstractDevice::*address)() const;
};

// In the order in which the check visits them.
const SignalSpec kSignals[] = {
    {"ROBOTREADY", ModbusOutput, &AbstractDevice::robotIsReady},
    {"STARTWELDING", ModbusOutput, &AbstractDevice::startWelding},
    {"GASDETECTION", ModbusOutput, &AbstractDevice::gasDetection},
    {"INCHINGWIREFEEDING", ModbusOutput, &AbstractDevice::inchingWireFeeding},
    {"REVERSEDRAWINGANDWIREFEEDING", ModbusOutput, &AbstractDevice::reverseDrawingAndWireFeeding},
    {"WELDPOWERSUPPLYFAULTRESET", ModbusOutput, &AbstractDevice::weldingPowerSupplyFaultReset},
    {"WELDPOWERSUPPLYWORKMODE1", ModbusOutput, &AbstractDevice::weldingPowerSupplyWorkingMode1},
    {"WELDPOWERSUPPLYWORKMODE2", ModbusOutput, &AbstractDevice::weldingPowerSupplyWorkingMode2},
    {"WELDPOWERSUPPLYWORKMODE3", ModbusOutput, &AbstractDevice::weldingPowerSupplyWorkingMode3},
    {"ARCSUCCESSFUL", ModbusInput, &AbstractDevice::arcSuccessful},
    {"INWELDINGSTATUS", ModbusInput, &AbstractDevice::inWeldingStatus},
    {"COMMUNICATIONREADY", ModbusInput, &AbstractDevice::communicationReady},
    {"GETCURRENTADDR", ModbusInputRegister, &AbstractDevice::getCurrentAddr},
    {"GETVOLTAGEADDR", ModbusInputRegister, &AbstractDevice::getVoltageAddr},
};

// The outputs in the order of their names, then the inputs.
std::vector<std::string> signalsInDeletionOrder()
{
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    for (const auto& signal : kSignals)
        (signal.kind == ModbusOutput ? outputs : inputs).push_back(signal.name);
    std::sort(outputs.begin(), outputs.end());
    outputs.insert(outputs.end(), inputs.begin(), inputs.end());
    return outputs;
}

// The SDK answers a request that did not reach the controller, or was not
// answered in time, with its code: such a signal must not be counted as
// registered, or a move would answer 0 with the welder's signals left
// behind. A refusal (the name is registered already) is the controller's
// answer, taken as before.
tesk::common_interface::VelkException notAdded(const std::string& name, int code)
{
    return tesk::common_interface::VelkException(
        code, "the controller did not add " + name + " (" + std::to_string(code) + ")");
}

} // namespace

std::string DeviceOperationModel::getDeviceIpPort()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->deviceIp + "," + std::to_string(d->devicePort);
}

void DeviceOperationModel::addModbusSignal(int address, const std::string& name)
{
    auto turn = d->gate.enter();
    if (!turn)
        throw tesk::common_interface::VelkException(tesk::common_interface::RequestTimeout, "controller busy");
    addOutputSignal(address, name);
    setOutputRunState(address, name);
}

void DeviceOperationModel::addOutputSignal(int address, const std::string& name)
{
    const auto asked = std::chrono::steady_clock::now();
    const int code = controller().getRegisterControl()->modbusAddSignal(
        getDeviceIpPort(), kModbusSlave, address, ModbusOutput, name, false);
    if (!controllerReached(code))
        throw notAdded(name, code);
    noteRegistrationAnswered(asked);
}

// A registration answered shows the controller there, logged in, and how
// long it takes: a pass of the loop that registers for a minute or more
// leaves no stale view of either.
void DeviceOperationModel::noteRegistrationAnswered(std::chrono::steady_clock::time_point asked)
{
    noteAnswerTime(std::chrono::steady_clock::now() - asked);
    noteReached(true);
}

void DeviceOperationModel::setOutputRunState(int address, const std::string& name)
{
    std::string robotName;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        robotName = d->robotName;
    }
    const auto asked = std::chrono::steady_clock::now();
    const int code = controller().getRegisterControl()->modbusSetOutputRunstate(
        robotName, name, tesk::common_interface::StandardOutputRunState::None);
    if (controllerReached(code))
        noteRegistrationAnswered(asked);
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->rememberedSignals.insert(name);
    }
    WELD_AGENT_LOG("Add signal: " + name + " addr: " + std::to_string(address));
}

void DeviceOperationModel::addModbusSignalInput(int address, const std::string& name)
{
    auto turn = d->gate.enter();
    if (!turn)
        throw tesk::common_interface::VelkException(tesk::common_interface::RequestTimeout, "controller busy");
    const auto asked = std::chrono::steady_clock::now();
    const int code = controller().getRegisterControl()->modbusAddSignal(
        getDeviceIpPort(), kModbusSlave, address, ModbusInput, name, false);
    if (!controllerReached(code))
        throw notAdded(name, code);
    noteRegistrationAnswered(asked);
    if (code == tesk::common_interface::Success)
        forgetUpdateFrequency(name);
}

void DeviceOperationModel::addModbusSignalregisterInput(int address, const std::string& name)
{
    auto turn = d->gate.enter();
    if (!turn)
        throw tesk::common_interface::VelkException(tesk::common_interface::RequestTimeout, "controller busy");
    const auto asked = std::chrono::steady_clock::now();
    const int code = controller().getRegisterControl()->modbusAddSignal(
        getDeviceIpPort(), kModbusSlave, address, ModbusInputRegister, name, false);
    if (!controllerReached(code))
        throw notAdded(name, code);
    noteRegistrationAnswered(asked);
}

int DeviceOperationModel::checkAllModbusSignal(const std::vector<std::string>& present)
{
    return checkSignals(present, ControllerGate::Priority::Caller);
}

// A caller's check holds one turn for the whole walk, so it ends within its
// time; the loop's check takes a turn per signal and lets callers in between.
// Either lets switch-offs in between its requests.
int DeviceOperationModel::checkSignals(const std::vector<std::string>& present, ControllerGate::Priority priority)
{
    std::shared_ptr<AbstractDevice> device;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        device = d->device;
    }
    if (!device)
        return 1;
    std::optional<ControllerGate::Turn> whole;
    if (priority == ControllerGate::Priority::Caller) {
        whole.emplace(d->gate.enter(
            priority, std::chrono::milliseconds(kRequestTimeoutMs), ControllerGate::Lending::ToSwitchOffs));
        if (!*whole) {
            logNotConnected();
            return -1;
        }
    }
    // Without a login there is nothing to register; with one, the
    // registration's own requests tell whether it is still there.
    if (!loginShown() && !hostAccessible(priority))
        return -1;
    // Names the controller holds under the welder's old address are no
    // signals of this welder.
    if (moveSignals(priority) != 0)
        return -1;
    const int result = registerSignals(*device, present, priority);
    // All there now, also what a request found missing while they were
    // being added.
    if (result == 0) {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->signalsInDoubt = false;
    }
    return result;
}

// A caller's walk sends no request that the controller's last answer time
// says cannot be answered within what is left of its time: one that ran
// out would stay under way, and the caller's next command (a program's
// robotReady after its addAllModbusSignal) would wait for it in vain. The
// loop makes one request a turn, each with the whole request time: beside
// a controller that answers in 3.5 s an output's two requests do not fit
// in one, and a caller may come between them.
int DeviceOperationModel::registerSignals(
    const AbstractDevice& device, const std::vector<std::string>& present, ControllerGate::Priority priority)
{
    const bool background = priority == ControllerGate::Priority::Background;
    // One request in a turn of its own (within a caller's whole turn: in it,
    // when what is left of it holds the answer), switch-offs let in before
    // it; false when there was no turn, or no time, for it.
    const auto request = [&](const std::function<void()>& send) {
        d->gate.letSwitchOffsIn();
        auto turn = d->gate.enter(
            priority, std::chrono::milliseconds(kRequestTimeoutMs), ControllerGate::Lending::ToSwitchOffs);
        if (!turn || (background ? !loopRunning() : !timeLeftFor(1)))
            return false;
        send();
        return true;
    };
    return guarded("checkAllModbusSignal", -1, [&] {
        for (const auto& signal : kSignals) {
            if (exist(present, signal.name)) {
                // Found registered (by an earlier weld_agent, say): a
                // reading of it then is one request (see readInput).
                if (background && signal.kind == ModbusInput && !updateFrequencySet(signal.name)
                    && !request([&] { refreshInput(signal.name); }))
                    return -1;
                continue;
            }
            // An output is added, then its run state set.
            const int requests = signal.kind == ModbusOutput ? 2 : 1;
            if (!background && !timeLeftFor(requests))
                return -1;
            const int address = (device.*signal.address)();
            bool sent = false;
            switch (signal.kind) {
            case ModbusOutput:
                sent = request([&] { addOutputSignal(address, signal.name); })
                    && request([&] { setOutputRunState(address, signal.name); });
                break;
            case ModbusInput:
                sent = request([&] { addModbusSignalInput(address, signal.name); })
                    && (!background || request([&] { refreshInput(signal.name); }));
                break;
            default:
                sent = request([&] { addModbusSignalregisterInput(address, signal.name); });
                break;
            }
            if (!sent)
                return -1;
        }
        return 0;
    });
}

void DeviceOperationModel::refreshInput(const std::string& name)
{
    const auto asked = std::chrono::steady_clock::now();
    const int code = controller().getRegisterControl()->modbusSetSignalUpdateFrequency(name, 1);
    if (!controllerReached(code))
        throw tesk::common_interface::VelkException(
            code, "the controller did not take the update frequency of " + name + " (" + std::to_string(code) + ")");
    noteRegistrationAnswered(asked);
    if (code == tesk::common_interface::Success) {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->inputsRefreshed.insert(name);
    }
}

// A program's start-up call: the welder calls of its run follow, and from
// its arrival on the loop starts no check that they would meet under way.
int DeviceOperationModel::addAllModbusSignal()
{
    noteProgramAtWork();
    checkAllModbusSignal({});
    noteProgramAtWork();
    return 0;
}

int DeviceOperationModel::deleteAllModbusSignal()
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        if (!d->device)
            return 1;
    }
    auto turn = d->gate.enter(ControllerGate::Priority::Caller, std::chrono::milliseconds(kRequestTimeoutMs),
        ControllerGate::Lending::ToSwitchOffs);
    if (!turn) {
        logNotConnected();
        return -1;
    }
    if (!reachedRecently() && !isHostAccesible())
        return -1;
    return guarded("deleteAllModbusSignal", -1, [this] {
        // Forget each name only once the controller took the deletion, so a
        // failure part-way leaves the rest remembered for the next attempt.
        for (;;) {
            std::string name;
            {
                std::lock_guard<std::recursive_mutex> lock(d->lock);
                if (d->rememberedSignals.empty())
                    break;
                name = *d->rememberedSignals.begin();
            }
            d->gate.letSwitchOffsIn();
            controller().getRegisterControl()->modbusDeleteSignal(name);
            WELD_AGENT_LOG("Delete signal: " + name);
            std::lock_guard<std::recursive_mutex> lock(d->lock);
            d->rememberedSignals.erase(name);
            // The loop adds it again at its next pass, whoever is at work: a
            // program that ran has no welder without it.
            d->signalsInDoubt = true;
            d->programCallAt.reset();
        }
        return 0;
    });
}

// A new address moves all fourteen signals (moveSignals). When that cannot
// be done now, because the controller is away or does not answer in time,
// the answer is -1 and the address is kept: the move is made once the
// controller is back, by the loop or by the first welder command, before
// anything reaches the welder. A call with the same address tries a move
// still due again.
int DeviceOperationModel::setDeviceIpPort(const std::string& ip, int port)
{
    if (!isDottedIpv4(ip) || !isPort(port))
        return -3;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        const bool changed = ip != d->deviceIp || port != d->devicePort;
        // The address driven, selected again: a run that began with its
        // welder tells it, as it does every selection.
        if (!changed)
            noteSelection(Selected::SignalsWelder);
        if (!changed && !d->signalsToMove)
            return 0;
        d->deviceIp = ip;
        d->devicePort = port;
        d->signalsToMove = true;
        if (changed) {
            // Signals a move still under way registered at the address
            // before move again too.
            d->oldSignalsGone = false;
            // The move switches the welder left off before anything goes to
            // the new one; commands asked before go to neither.
            noteWelderChange(Selected::SignalsWelder);
            WELD_AGENT_LOG("Set ip,port success: " + getDeviceIpPort());
        }
    }
    const int result = moveSignals(ControllerGate::Priority::Caller);
    if (result != 0)
        WELD_AGENT_LOG("The welder signals move to " + getDeviceIpPort() + " once the controller answers");
    return result;
}

bool DeviceOperationModel::signalsLeftBehind() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->signalsToMove;
}

// The welder moves as a whole, in one turn, so no welder command comes
// between (a switch-off may: it is safe wherever the signals are, and must
// not wait for forty-odd requests): its arc, gas and wire are switched off
// while the signals still
// reach it, every one of the fourteen names that the controller holds is
// deleted, whoever registered it (those of an earlier weld_agent are not
// remembered), then all are registered under the welder's address. A turn
// that runs out part-way leaves the move due: the next one goes on from
// where it stopped, and the answer is 0 only once all fourteen have moved.
int DeviceOperationModel::moveSignals(ControllerGate::Priority priority)
{
    if (!signalsLeftBehind())
        return 0;
    auto turn = d->gate.enter(
        priority, std::chrono::milliseconds(kRequestTimeoutMs), ControllerGate::Lending::ToSwitchOffs);
    if (!turn) {
        logNotConnected();
        return -1;
    }
    if (!signalsLeftBehind())
        return 0; // moved by another caller meanwhile
    if (!reachedRecently() && !hostAccessible(priority))
        return -1;
    std::shared_ptr<AbstractDevice> device;
    bool oldSignalsGone = false;
    std::string target;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        device = d->device;
        oldSignalsGone = d->oldSignalsGone;
        target = getDeviceIpPort();
    }
    if (!oldSignalsGone) {
        if (!switchOffBeforeTheMove())
            return -1;
        const bool deleted = guarded("moving the welder signals", false, [this] {
            for (const std::string& name : signalsInDeletionOrder()) {
                d->gate.letSwitchOffsIn();
                const int result = controller().getRegisterControl()->modbusDeleteSignal(name);
                if (result == tesk::common_interface::UnknownName)
                    continue; // not registered: nothing to move
                if (result != tesk::common_interface::Success)
                    throw tesk::common_interface::VelkException(
                        result, "the controller did not delete " + name + " (" + std::to_string(result) + ")");
                WELD_AGENT_LOG("Delete signal: " + name);
            }
            return true;
        });
        if (!deleted)
            return -1;
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->rememberedSignals.clear();
        d->inputsRefreshed.clear();
        d->oldSignalsGone = true;
    }
    // Without a protocol there are no addresses: selecting one registers them.
    if (device) {
        std::optional<std::vector<std::string>> present = std::vector<std::string>();
        if (oldSignalsGone) {
            present = guarded("moving the welder signals", std::optional<std::vector<std::string>>(),
                [this]() -> std::optional<std::vector<std::string>> {
                    return controller().getRegisterControl()->modbusGetSignalNames();
                });
        }
        if (!present || registerSignals(*device, *present, priority) != 0)
            return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    // Another address given while the signals moved: some may name the one
    // before. They move again, all of them, before any welder command.
    if (getDeviceIpPort() != target) {
        d->oldSignalsGone = false;
        return -1;
    }
    d->signalsToMove = false;
    d->oldSignalsGone = false;
    return 0;
}

// Once its signals are gone nothing reaches the welder at the old address,
// and it keeps what it was last told: a welder left burning there.
bool DeviceOperationModel::switchOffBeforeTheMove()
{
    // A switch-on whose turn makes the move is for the welder at the new
    // address: these offs do not come after it.
    const auto codes = switchOffModbus(switchingOutputs(), d->gate.remaining(), ControllerGate::Priority::SwitchOff,
        OffAsked::ForTheWelderLeft);
    for (const std::string& signal : switchingOutputs()) {
        const int code = codes.at(signal);
        // A refusal (no output of that name there) leaves nothing on.
        if (!controllerReached(code)) {
            WELD_AGENT_LOG("moving the welder signals failed: " + signal + " could not be switched off ("
                + std::to_string(code) + ")");
            return false;
        }
    }
    WELD_AGENT_LOG("Welder switched off before its signals move: " + weld_agent::switchOffText(codes));
    return true;
}

std::string DeviceOperationModel::getDeviceIP()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->deviceIp;
}

int DeviceOperationModel::getDevicePort()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->devicePort;
}

bool DeviceOperationModel::exist(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}
