// The welder's Modbus signals of DeviceOperationModel: registered on the
// controller under the welder's address, kept there by the control loop, and
// moved with that address.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <velk_sdk/register_control.h>
#include <velk_sdk/velk_exception.h>

#include "agent_log.h"
#include "device_operation_model.h"
#include "device_operation_model_p.h"
#include "guarded_call.h"
#include "switch_off_text.h"
#include "welder_signal_batch.h"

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

// The registration of the table's signals that `present` does not name: an
// output added and its run state set, an input added and its update
// frequency set, a register added. An input `present` names whose update
// frequency weld_agent has not set (`frequencySet`, when given) gets it.
void addRegistrations(weld_agent::WelderSignalBatch& batch, const AbstractDevice& device, const std::string& deviceKey,
    const std::string& robotName, const std::vector<std::string>& present,
    const std::function<bool(const std::string&)>& frequencySet)
{
    for (const auto& signal : kSignals) {
        if (DeviceOperationModel::exist(present, signal.name)) {
            if (frequencySet && signal.kind == ModbusInput && !frequencySet(signal.name))
                batch.setUpdateFrequency(signal.name);
            continue;
        }
        const int address = (device.*signal.address)();
        batch.add(deviceKey, kModbusSlave, address, signal.kind, signal.name);
        if (signal.kind == ModbusOutput)
            batch.setRunState(robotName, address, signal.name);
        else if (signal.kind == ModbusInput)
            batch.setUpdateFrequency(signal.name);
    }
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
// time; the loop's takes a turn for a move and one for the registration,
// each one batch, and lets callers in between. Either lets the switch-offs
// waiting go first.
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

// The signals of the table that `present` does not name go to the controller
// in one batch, so that beside a controller that answers in seconds all
// fourteen are there one answer after the login, not a hundred seconds
// later, and no caller's request has to wait for more than that one. Only
// inputs found registered without the update frequency weld_agent sets (by
// an earlier weld_agent, say) get it, so that a reading of them is one
// request (see readInput); a caller's walk, which names none present, sends
// what its time holds one answer for.
int DeviceOperationModel::registerSignals(
    const AbstractDevice& device, const std::vector<std::string>& present, ControllerGate::Priority priority)
{
    const bool background = priority == ControllerGate::Priority::Background;
    // The switch-offs waiting go first.
    d->gate.letSwitchOffsIn();
    auto turn
        = d->gate.enter(priority, std::chrono::milliseconds(kRequestTimeoutMs), ControllerGate::Lending::ToSwitchOffs);
    if (!turn || (background ? !loopRunning() : !timeLeftFor(1)) || !signalBatchSettled())
        return -1;
    auto batch = std::make_unique<weld_agent::WelderSignalBatch>();
    std::string robotName;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        robotName = d->robotName;
    }
    addRegistrations(*batch, device, getDeviceIpPort(), robotName, present,
        [this](const std::string& input) { return updateFrequencySet(input); });
    if (batch->empty())
        return 0;
    return sendSignalBatch(std::move(batch), std::nullopt) ? 0 : -1;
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
int DeviceOperationModel::setDeviceIpPort(const std::string& written, int port)
{
    const std::optional<std::string> plain = plainIpv4(written);
    if (!plain || !isPort(port))
        return -3;
    const std::string& ip = *plain;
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

// The welder moves as a whole, in one batch that the controller carries out
// in order (no request of weld_agent's comes between, a switch-off neither:
// it goes before or after the batch, through the signals as they are then):
// the arc, gas and wire of the welder the signals name are switched off
// while they still reach it, since once they are gone it keeps what it was
// last told; every one of the fourteen names the controller holds is
// deleted, whoever registered it (another weld_agent too); all are
// registered under the welder's address. Beside a controller that answers
// later than the turn, the batch is under way when the turn ends: the next
// turn takes in its answer, and answers 0 only once all fourteen have moved.
int DeviceOperationModel::moveSignals(ControllerGate::Priority priority)
{
    if (!signalsLeftBehind())
        return 0;
    d->gate.letSwitchOffsIn();
    auto turn
        = d->gate.enter(priority, std::chrono::milliseconds(kRequestTimeoutMs), ControllerGate::Lending::ToSwitchOffs);
    if (!turn) {
        logNotConnected();
        return -1;
    }
    if (!reachedRecently() && !hostAccessible(priority))
        return -1;
    // Taken in, a batch under way may have made the move.
    if (!signalBatchSettled())
        return -1;
    if (!signalsLeftBehind())
        return 0; // moved by another caller meanwhile
    if (priority != ControllerGate::Priority::Background && !timeLeftFor(1))
        return -1;
    std::shared_ptr<AbstractDevice> device;
    std::string target;
    std::string robotName;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        device = d->device;
        target = getDeviceIpPort();
        robotName = d->robotName;
    }
    // The offs are for the welder left, whatever was owed it before: a
    // switch-on whose own turn makes the move is for the welder the signals
    // will name, and they do not count against it.
    auto batch = std::make_unique<weld_agent::WelderSignalBatch>();
    for (const std::string& signal : switchingOutputs())
        batch->switchOff(signal);
    for (const std::string& name : signalsInDeletionOrder())
        batch->remove(name);
    // Without a protocol there are no addresses: selecting one registers them.
    if (device)
        addRegistrations(*batch, *device, target, robotName, {}, nullptr);
    return sendSignalBatch(std::move(batch), target) ? 0 : -1;
}

// Within the turn. A batch whose answer did not come in its turn is under
// way on the controller's connection, and anything sent of the signals now
// would go behind it: its answer is awaited first, in what is left of this
// turn, and what it did is taken in. False while it is still under way.
bool DeviceOperationModel::signalBatchSettled()
{
    // The end hands its own switch-off over on the connection, which the
    // batch's answer can no longer be told from.
    if (d->ending)
        return false;
    std::unique_ptr<weld_agent::WelderSignalBatch> batch;
    std::optional<std::string> movesTo;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        if (!d->signalBatch)
            return true;
        batch = std::move(d->signalBatch);
        movesTo = std::move(d->signalBatchMovesTo);
        d->signalBatchMovesTo.reset();
    }
    if (!batch->await(*d->client, d->gate.remaining())) {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->signalBatch = std::move(batch);
        d->signalBatchMovesTo = std::move(movesTo);
        return false;
    }
    takeInSignalBatch(*batch, movesTo);
    return true;
}

// Within the turn: the batch handed to the controller and its answer
// awaited for what is left of the turn, then taken in. The offs of a move
// are in the batch itself: nothing else is sent before it. False when it
// did not do all it was for, or its answer did not come (it is then looked
// at again before anything else of the signals goes).
bool DeviceOperationModel::sendSignalBatch(
    std::unique_ptr<weld_agent::WelderSignalBatch> batch, const std::optional<std::string>& movesTo)
{
    const auto handedAt = std::chrono::steady_clock::now();
    const bool handed = guarded("registering the welder signals", false,
        [&] { return batch->handOver(controller(movesTo ? DueOffs::InTheRequest : DueOffs::First)); });
    if (!handed) {
        // Nothing went (the offs of a move go with its next batch); a call
        // refused for want of a connection or a login tells that.
        if (!batch->empty() && batch->calls().front().code != tesk::common_interface::RequestTimeout) {
            noteReached(false);
            logNotConnected();
        }
        return false;
    }
    if (!batch->await(*d->client, d->gate.remaining())) {
        // Its offs are the controller's to carry out with it: sent again on
        // their own they would come behind it, at the welder the signals
        // name then. Lost with the connection, they are owed (taken in).
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->signalBatch = std::move(batch);
        d->signalBatchMovesTo = movesTo;
        return false;
    }
    noteAnswerTime(std::chrono::steady_clock::now() - handedAt);
    return takeInSignalBatch(*batch, movesTo);
}

// What the controller did of the batch: the offs taken, the signals deleted
// and registered (each output remembered and logged, each input's update
// frequency known). A move is made once every signal is at the address it
// was for, and that is still the welder's address.
bool DeviceOperationModel::takeInSignalBatch(
    const weld_agent::WelderSignalBatch& batch, const std::optional<std::string>& movesTo)
{
    using tesk::common_interface::Success;
    using tesk::common_interface::UnknownName;
    using Kind = weld_agent::WelderSignalBatch::Kind;
    bool done = true;
    bool reached = false;
    std::map<std::string, int> offs;
    std::set<std::string> added;
    if (movesTo) {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->rememberedSignals.clear();
        d->inputsRefreshed.clear();
    }
    for (const auto& call : batch.calls()) {
        reached = reached || controllerReached(call.code);
        switch (call.kind) {
        case Kind::SwitchOff:
            noteSwitchWrite(call.signal, 0, call.code);
            offs[call.signal] = call.code;
            // An off whose answer could not be read was carried out in the
            // batch's order all the same; it stays owed (sent again in its
            // turn) rather than holding the move back, which would send the
            // whole batch again with every request.
            done = done && (controllerReached(call.code) || call.code == tesk::common_interface::ProtocolError);
            break;
        case Kind::Delete:
            if (call.code == Success)
                WELD_AGENT_LOG("Delete signal: " + call.signal);
            else if (call.code != UnknownName)
                done = false; // still there, at whatever address it names
            break;
        case Kind::Add:
            // Refused, the name is registered already: where it was found,
            // as before; a move needs it registered anew.
            if (controllerReached(call.code) && (call.code == Success || !movesTo))
                added.insert(call.signal);
            else
                done = false;
            // Registered anew, it has the controller's own frequency.
            if (call.code == Success && call.type == tesk::common_interface::ModbusInput)
                forgetUpdateFrequency(call.signal);
            break;
        case Kind::RunState:
            if (added.count(call.signal)) {
                std::lock_guard<std::recursive_mutex> lock(d->lock);
                d->rememberedSignals.insert(call.signal);
                WELD_AGENT_LOG("Add signal: " + call.signal + " addr: " + std::to_string(call.address));
            }
            break;
        case Kind::UpdateFrequency:
            if (call.code == Success) {
                std::lock_guard<std::recursive_mutex> lock(d->lock);
                d->inputsRefreshed.insert(call.signal);
            } else if (!controllerReached(call.code)) {
                done = false;
            }
            break;
        }
    }
    noteReached(reached);
    if (!offs.empty()) {
        const auto unread = [](const auto& off) { return off.second == tesk::common_interface::ProtocolError; };
        if (std::all_of(offs.begin(), offs.end(), [](const auto& off) { return controllerReached(off.second); })) {
            // A controller that holds none of them had nothing switched on.
            if (std::any_of(offs.begin(), offs.end(), [](const auto& off) { return off.second == Success; }))
                WELD_AGENT_LOG("Welder switched off before its signals move: " + weld_agent::switchOffText(offs));
        } else if (std::all_of(offs.begin(), offs.end(),
                       [&](const auto& off) { return controllerReached(off.second) || unread(off); })) {
            WELD_AGENT_LOG("The welder was switched off before its signals move, but the controller's answer could "
                           "not be read for some offs, which go again: "
                + weld_agent::switchOffText(offs));
        } else {
            WELD_AGENT_LOG("moving the welder signals failed: the welder could not be switched off ("
                + weld_agent::switchOffText(offs) + ")");
        }
    }
    if (!done || !movesTo)
        return done;
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    // Another address given meanwhile: they move again, all of them, before
    // any welder command.
    if (getDeviceIpPort() != *movesTo)
        return false;
    d->signalsToMove = false;
    // All fourteen are there now, at the welder's address.
    if (d->device)
        d->signalsInDoubt = false;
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
