// The welder commands of DeviceOperationModel: switching outputs, set-point
// registers and read-back, through the controller's Modbus signals or the
// direct driver.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <powersource/welding_machine.h>
#include <velk_sdk/register_control.h>
#include <velk_sdk/velk_exception.h>

#include "agent_log.h"
#include "device_operation_model.h"
#include "device_operation_model_p.h"
#include "guarded_call.h"

namespace {

const int kModbusSlave = 1;
const int kWriteSingleRegister = 6;

bool isOn(int state)
{
    return state == 1;
}

bool connectionLost(int code)
{
    using namespace tesk::common_interface;
    return code == NotConnected || code == NotLoggedIn || code == RequestTimeout;
}

// Whether the controller carried a request out cannot be told: it was not
// reached, did not answer in time, or answered what cannot be read.
bool outcomeUnknown(int code)
{
    return connectionLost(code) || code == tesk::common_interface::ProtocolError;
}

std::string notTakenBecause(int code)
{
    using namespace tesk::common_interface;
    switch (code) {
    case RequestTimeout:
        return "the controller did not answer in time";
    case NotLoggedIn:
        return "weld_agent is not logged in there";
    case ProtocolError:
        return "the controller's answer could not be read";
    case NotConnected:
    case ConnectionDenied:
        return "weld_agent is not connected to the controller";
    default:
        return "the controller refused it";
    }
}

void requireReached(int code)
{
    if (outcomeUnknown(code))
        throw tesk::common_interface::VelkException(code, notTakenBecause(code) + " (" + std::to_string(code) + ")");
}

// A write is done only when the controller took it: one that never reached
// it, or that it refused (no signal of that name, say), fails.
void requireTaken(int code)
{
    requireReached(code);
    if (code != tesk::common_interface::Success)
        throw tesk::common_interface::VelkException(
            code, "the controller refused the write (" + std::to_string(code) + ")");
}

// Readings share an answer only when they are of one signal and were asked
// of one welder: one asked before a change of welder is not the new one's.
std::string readingKey(const char* signal, unsigned welderAskedFor)
{
    return std::string(signal) + '@' + std::to_string(welderAskedFor);
}

// Write-single-register data: register address, then value, each high byte
// first.
std::vector<uint8_t> registerWrite(int address, long long value)
{
    const auto reg = static_cast<uint16_t>(address);
    const auto word = static_cast<uint16_t>(value & 0xFFFF);
    return {static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF), static_cast<uint8_t>(word >> 8),
        static_cast<uint8_t>(word & 0xFF)};
}

} // namespace

bool DeviceOperationModel::controllerReached(int code)
{
    return !outcomeUnknown(code);
}

std::string DeviceOperationModel::whyNotTaken(int code)
{
    return notTakenBecause(code);
}

// No request goes to ask whether the controller is there: the command's own
// request tells, and beside a slow controller a question first would spend
// the command's time before its write went out.
bool DeviceOperationModel::readyForWelderRequest(ControllerGate::Priority priority)
{
    // Without weld_agent's login the controller would refuse the request
    // after its whole answer time, which the login itself would wait for.
    if (!loginHeld()) {
        logNotConnected();
        return false;
    }
    // Signals a change of the welder's address left behind move first.
    if (moveSignals(priority) != 0)
        return false;
    // An off still due goes before: this request came after it.
    if (switchOffsDue())
        writeDueOffs({});
    return true;
}

std::optional<int> DeviceOperationModel::byDirectDriver(
    const char* name, const DriverCall& driverCall, bool refusedForTheEndToo, std::optional<unsigned> asked)
{
    if (!driverCall)
        return std::nullopt;
    // The mode is looked at under the driver lock: once a selection has left
    // the direct driver (and stopped its heartbeat), no command reaches the
    // driver.
    std::lock_guard<std::mutex> driver(d->driverLock);
    if (!directDriverMode())
        return std::nullopt;
    // Looked at again where the end's switch-off takes its turn too: a
    // command that came first is carried out before it, none after it.
    if (refusedForTheEndToo && refusedForTheEnd(name))
        return -1;
    // A command asked of the welder behind the controller, or of the
    // driver's welder before a selection made it anew, that waited for the
    // driver while that selection connected it is not this welder's. A
    // change of the welder behind the signals alone (its address, its
    // controller) leaves the driver's welder as it was.
    if (asked && notForTheWelderDriven(name, *asked, Selected::DirectDriversWelder))
        return kWelderNotDriven;
    return weld_agent::guarded(name, -1, [&] {
        driverCall(*machine_);
        return 0;
    });
}

bool DeviceOperationModel::protocolSelected() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->device != nullptr;
}

int DeviceOperationModel::command(
    const char* name, const DriverCall& driverCall, const ControllerAction& action, int withoutWelder, Sharing sharing)
{
    // Before anything waits: a command is for the welder driven now.
    const unsigned asked = welderAskedFor();
    if (refusedForTheEnd(name))
        return -1;
    if (const auto answer = byDirectDriver(name, driverCall, true, asked))
        return *answer;
    if (!protocolSelected())
        return withoutWelder;
    // Whatever its answer, the caller's next command follows; without the
    // login it has nothing to meet at the controller.
    if (loginHeld())
        noteCallerAtWork();
    // One turn for what must go first and the action: the answer comes
    // within the request time-out, or is -1 as for an unreachable
    // controller. A reading for the welder driven when it was asked may
    // take another's answer instead.
    std::optional<SharedReadings::Share> share;
    if (sharing == Sharing::WithIdenticalReadings)
        share.emplace(d->readings.join(readingKey(name, asked)));
    auto turn = share ? d->gate.enterUnless([&share] { return share->answered(); }) : d->gate.enter();
    if (!turn) {
        if (share && share->answered())
            return share->answer().value_or(-1);
        logNotConnected();
        return -1;
    }
    if (refusedForTheEnd(name))
        return -1;
    // A change of welder that came while the command waited for its turn
    // (or in it, before the signals moved with a new address) has switched
    // that welder off, and it is not driven any more: the command writes
    // nothing. One that comes later waits for this turn, and so for the
    // command's write, before its own switch-off.
    if (notForTheWelderDriven(name, asked, Selected::SignalsWelder))
        return kWelderNotDriven;
    if (!readyForWelderRequest(ControllerGate::Priority::Caller))
        return -1;
    if (notForTheWelderDriven(name, asked, Selected::SignalsWelder))
        return kWelderNotDriven;
    try {
        const auto registers = controller().getRegisterControl();
        const auto sent = std::chrono::steady_clock::now();
        const int result = share ? share->ask([&] { return action(*registers); }) : action(*registers);
        noteReached(true);
        noteAnswerTime(std::chrono::steady_clock::now() - sent);
        noteCallerAtWork();
        return result;
    } catch (const tesk::common_interface::VelkException& e) {
        WELD_AGENT_LOG(std::string(name) + " failed: " + e.what());
        if (connectionLost(e.code())) {
            noteReached(false);
            logNotConnected();
        }
        if (e.code() == tesk::common_interface::UnknownName)
            noteSignalMissing();
    } catch (const std::exception& e) {
        WELD_AGENT_LOG(std::string(name) + " failed: " + e.what());
    } catch (...) {
        WELD_AGENT_LOG(std::string(name) + " failed");
    }
    return -1;
}

int DeviceOperationModel::writeOutput(
    const char* name, const char* signal, int state, int success, const DriverCall& driverCall)
{
    if (!isOn(state) && isSwitchingOutput(signal))
        return switchOff(name, signal, success, driverCall);
    // As it is asked: an off asked after it goes after it.
    const unsigned offsAsked = offsAskedOf(signal);
    return command(name, driverCall,
        [this, signal, state, success, offsAsked](tesk::common_interface::RegisterControl& registers) {
            const int value = isOn(state) ? 1 : 0;
            const int code = registers.modbusSetOutputSignal(signal, value);
            noteSwitchWrite(signal, value, code, offsAsked);
            requireTaken(code);
            return success;
        });
}

int DeviceOperationModel::writeRegister(
    const char* name, RegisterAddress address, long long value, const DriverCall& driverCall)
{
    // The welder as the command is asked: one whose address changes after
    // that is not written (see command).
    std::shared_ptr<AbstractDevice> device;
    std::string deviceKey;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        device = d->device;
        deviceKey = getDeviceIpPort();
    }
    return command(name, driverCall,
        [device, deviceKey, address, value](tesk::common_interface::RegisterControl& registers) {
            if (!device)
                return 1;
            const int reg = ((*device).*address)();
            requireTaken(registers.modbusSendCustomCommand(
                deviceKey, kModbusSlave, kWriteSingleRegister, registerWrite(reg, value)));
            return 0;
        });
}

int DeviceOperationModel::robotReady(int state)
{
    return writeOutput("robotReady", "ROBOTREADY", state, 0, [state](WeldingMachine& machine) {
        bool ready = isOn(state);
        machine.robotIsReady(ready);
    });
}

int DeviceOperationModel::setWeldingStatus(int state)
{
    return writeOutput("setWeldingStatus", "STARTWELDING", state, 0,
        [state](WeldingMachine& machine) { isOn(state) ? machine.startWelding() : machine.stopWelding(); });
}

int DeviceOperationModel::setGasStatus(int state)
{
    return writeOutput("setGasStatus", "GASDETECTION", state, 0,
        [state](WeldingMachine& machine) { isOn(state) ? machine.startGas() : machine.stopGas(); });
}

int DeviceOperationModel::setInchingWireFeed(int state)
{
    return writeOutput("setInchingWireFeed", "INCHINGWIREFEEDING", state, 6,
        [state](WeldingMachine& machine) { isOn(state) ? machine.startWireFeed() : machine.stopWireFeed(); });
}

int DeviceOperationModel::setReverseWireFeed(int state)
{
    return writeOutput("setReverseWireFeed", "REVERSEDRAWINGANDWIREFEEDING", state, 0,
        [state](WeldingMachine& machine) { isOn(state) ? machine.startWireFeedBack() : machine.stopWireFeedBack(); });
}

int DeviceOperationModel::errReset(int state)
{
    return writeOutput("errReset", "WELDPOWERSUPPLYFAULTRESET", state, 0, {});
}

// A set-point outside the welder's full scale would wrap around in the 16-bit
// register into another, possibly much larger, value: refused, nothing sent.
int DeviceOperationModel::setCurrent(int amperes)
{
    if (!currentInRange(amperes))
        return -3;
    const long long value = static_cast<long long>(amperes) * 65535 / kMaxCurrent;
    return writeRegister(
        "setCurrent", &AbstractDevice::setCurrentAddrToZero, value, [amperes](WeldingMachine& machine) {
            const double setPoint = amperes;
            machine.givenCurrent(setPoint);
        });
}

int DeviceOperationModel::setVoltageSeparationModel(double volts)
{
    if (!voltageInRange(volts))
        return -3;
    // Whole volts scale exactly as before (20 V -> 26214); fractions truncate the same way.
    const auto value = static_cast<long long>(std::trunc(volts * 65535 / kMaxVoltage));
    return writeRegister("setVoltageSeparationModel", &AbstractDevice::setVoltageAddrZeroToZero, value,
        [volts](WeldingMachine& machine) {
            const double setPoint = volts;
            machine.givenVoltage(setPoint);
        });
}

int DeviceOperationModel::setVoltage(double volts)
{
    if (!voltageInRange(volts))
        return -3;
    const auto value = static_cast<long long>(std::trunc(volts * 651.87 + 348.13));
    return writeRegister(
        "setVoltage", &AbstractDevice::setVoltageAddrZeroToZero, value, [volts](WeldingMachine& machine) {
            const double setPoint = volts;
            machine.givenVoltage(setPoint);
        });
}

int DeviceOperationModel::resetAddrToZero(int value)
{
    const int result = writeRegister("resetAddrToZero", &AbstractDevice::setZeroAddrToZero, 0, {});
    if (result == 0)
        WELD_AGENT_LOG("resetAddrToZero: " + std::to_string(value));
    return result;
}

int DeviceOperationModel::setPowerWorkingModel(int on, int type)
{
    return command("setPowerWorkingModel", {}, [this, on, type](tesk::common_interface::RegisterControl& registers) {
        if (type < 0 || type > 4) {
            // Refused once the controller is known to be there, as every
            // command answers an unreachable controller first.
            if (!reachedRecently() && !controller().hasLogined())
                throw tesk::common_interface::VelkException(
                    tesk::common_interface::NotLoggedIn, "the controller holds no login of weld_agent");
            return -3;
        }
        const int d = isOn(on) ? 1 : 0;
        //                          type:  0  1  2  3  4
        static const int mode1[] = {0, 1, 0, 1, 0};
        static const int mode2[] = {0, 0, 1, 1, 0};
        static const int mode3[] = {0, 0, 0, 0, 1};
        requireTaken(registers.modbusSetOutputSignal("WELDPOWERSUPPLYWORKMODE1", mode1[type] * d));
        requireTaken(registers.modbusSetOutputSignal("WELDPOWERSUPPLYWORKMODE2", mode2[type] * d));
        requireTaken(registers.modbusSetOutputSignal("WELDPOWERSUPPLYWORKMODE3", mode3[type] * d));
        return 0;
    });
}

// The controller refreshes an input at the update frequency set for it, and
// keeps that frequency for as long as the signal is registered: it is set
// as the loop registers or first finds the input, else at a reading that
// has the time for both requests, and every later reading is one request,
// which beside a slow controller halves what a seam's arc watch waits for
// (beside one that answers in more than half the request time, two would
// not be answered in time).
int DeviceOperationModel::readInput(const char* signal)
{
    // Without a welder there is no input to read: 1 would tell a run's arc
    // detection that the arc burns.
    return command(
        signal, {},
        [this, signal](tesk::common_interface::RegisterControl& registers) {
            if (!updateFrequencySet(signal) && timeLeftFor(2)) {
                const int code = registers.modbusSetSignalUpdateFrequency(signal, 1);
                requireReached(code);
                if (code == tesk::common_interface::Success) {
                    std::lock_guard<std::recursive_mutex> lock(d->lock);
                    d->inputsRefreshed.insert(signal);
                }
            }
            try {
                return registers.modbusGetSignalStatus(signal);
            } catch (const tesk::common_interface::VelkException& e) {
                // Registered again, it has the controller's own frequency.
                if (e.code() == tesk::common_interface::UnknownName)
                    forgetUpdateFrequency(signal);
                throw;
            }
        },
        kWelderNotDriven, Sharing::WithIdenticalReadings);
}

bool DeviceOperationModel::updateFrequencySet(const std::string& signal) const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->inputsRefreshed.count(signal) > 0;
}

void DeviceOperationModel::forgetUpdateFrequency(const std::string& signal)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->inputsRefreshed.erase(signal);
}

int DeviceOperationModel::getArcSuccessful()
{
    return readInput("ARCSUCCESSFUL");
}
int DeviceOperationModel::getInWeldingStatus()
{
    return readInput("INWELDINGSTATUS");
}
int DeviceOperationModel::getCommunicationReady()
{
    return readInput("COMMUNICATIONREADY");
}

double DeviceOperationModel::readMeasurement(
    const char* signal, double fullScale, int (WeldingMachine::*driverCall)(double&))
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        if (!d->device)
            return 1.0;
    }
    // The register's value in the welder's unit; -1.0 when it was not read.
    const auto measured = [&](std::optional<uint16_t> raw) {
        if (!raw)
            return -1.0;
        if (directDriverMode()) {
            std::lock_guard<std::mutex> driver(d->driverLock);
            return weld_agent::guarded(signal, -1.0, [&] {
                double value = *raw;
                ((*machine_).*driverCall)(value);
                return value;
            });
        }
        return *raw == 0 ? 0.0 : *raw / 65535.0 * fullScale;
    };
    std::optional<uint16_t> raw;
    {
        if (refusedForTheEnd(signal))
            return -1.0;
        if (loginHeld())
            noteCallerAtWork(false);
        // Shown on a screen only: a program's commands go first, and beside
        // a controller that answers in more than half the request time a
        // command of a program that runs, meeting a reading under way, would
        // not be answered in time: the run would end for a display.
        if (programRunsBesideASlowController())
            return -1.0;
        // Until the loop has found the welder's signals all there, its
        // requests go first: a reading between two of them would hold each
        // up by one answer of the controller, a minute and more beside a
        // slow one, and the reading may well find its signal missing.
        if (signalsInDoubt())
            return -1.0;
        // Readings of it that wait with this one take one answer.
        auto share = d->readings.join(readingKey(signal, welderAskedFor()));
        auto turn = d->gate.enterUnless([&share] { return share.answered(); });
        if (!turn) {
            if (share.answered())
                return measured(share.answer());
            logNotConnected();
            return -1.0;
        }
        // A program may have begun while the reading waited for its turn.
        if (refusedForTheEnd(signal) || programRunsBesideASlowController())
            return -1.0;
        if (!readyForWelderRequest(ControllerGate::Priority::Caller))
            return -1.0;
        // A reading that had to wait for its turn may have too little time
        // left for the controller's answer: sent, it would stay under way
        // past its time, and the next request (the loop's registration, say)
        // would wait for it beyond its own. Readings come again every
        // 100 ms, one that is not made loses nothing.
        if (!timeLeftFor(1))
            return -1.0;
        // The welder's input registers are unsigned 16-bit: read as signed, the
        // upper half of the range would turn into negative currents.
        try {
            const auto registers = controller().getRegisterControl();
            const auto asked = std::chrono::steady_clock::now();
            raw = static_cast<uint16_t>(share.ask([&] { return registers->modbusGetSignalStatus(signal) & 0xFFFF; }));
            noteReached(true);
            noteAnswerTime(std::chrono::steady_clock::now() - asked);
            noteCallerAtWork(false);
        } catch (const std::exception& e) {
            WELD_AGENT_LOG(std::string(signal) + " failed: " + e.what());
            const auto* velk = dynamic_cast<const tesk::common_interface::VelkException*>(&e);
            if (velk && connectionLost(velk->code())) {
                noteReached(false);
                logNotConnected();
            }
            if (velk && velk->code() == tesk::common_interface::UnknownName)
                noteSignalMissing();
        }
    }
    return measured(raw);
}

double DeviceOperationModel::getCurrent()
{
    return readMeasurement("GETCURRENTADDR", 1000.0, &WeldingMachine::weldingCurrent);
}

double DeviceOperationModel::getVoltage()
{
    return readMeasurement("GETVOLTAGEADDR", 100.0, &WeldingMachine::weldingVoltage);
}
