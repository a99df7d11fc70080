#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controller_credentials.h"
#include "controller_gate.h"
#include "left_controllers.h"
#include "retrying_worker.h"

class AbstractDevice;
class WeldingMachine;

namespace tesk::common_interface {
class RegisterControl;
}
namespace tesk::velk_sdk {
class RpcClient;
}
namespace weld_agent {
class WelderSignalBatch;
}

// The device service's one model: the controller connection and login, the
// welder's Modbus signals kept registered on the controller, the selected
// welder protocol, and the direct welder driver.
//
// Integer results: 0 done, 1 no welder protocol selected, -1 controller not
// reachable or not logged in, -2 not for the welder weld_agent drives (see
// kWelderNotDriven), -3 an argument outside its range. Nothing
// thrown by the controller SDK or the driver leaves the model: it is logged
// and answered as for an unreachable controller.
//
// Threads: the control loop (exec), any number of callers, the direct
// driver's heartbeat, and the switch-off worker. The model lock guards the
// fields only and is never held while the controller or the driver is asked
// anything: a slow controller must not hold up a caller behind the loop.
// Requests to the controller take turns (ControllerGate); a caller that
// cannot be served within the request time-out is answered as for an
// unreachable controller.
//
// Switching the welder off has one road (switchOffModbus for the welder
// behind the controller's signals, switchOffDirectDriver for the direct
// driver's): a caller's off, every change of welder and the end take it. An
// off goes ahead of every other request (it waits for the one under way
// only), is never refused, and once asked for stays due until the controller
// has taken it: the switch-off worker sends what is due the moment the
// controller answers again.
class DeviceOperationModel
{
public:
    // Full scale of the welder's set-points.
    static constexpr int kMaxCurrent = 550;
    static constexpr int kMaxVoltage = 50;
    static bool currentInRange(int amperes) { return amperes >= 0 && amperes <= kMaxCurrent; }
    static bool voltageInRange(double volts) { return volts >= 0 && volts <= kMaxVoltage; }
    // Addresses of the controller and the welder: a dotted IPv4 address and a
    // port from 1 to 65535. An address is held, compared and named in its
    // plain form, each number without leading zeros.
    static std::optional<std::string> plainIpv4(const std::string& text);
    static bool isDottedIpv4(const std::string& text) { return plainIpv4(text).has_value(); }
    static bool isPort(int port) { return port >= 1 && port <= 65535; }
    // Every controller request is answered (or given up) within this time.
    static constexpr int kRequestTimeoutMs = 5000;
    // On the way out, every step is counted from the end's signal, not from
    // its own start, so that the service is gone well within 10 s of the
    // signal, also on a loaded machine, inside the 12 s after which the
    // plug-in kills it. The switch-off: its turn (a request under way is
    // answered first: the controller takes requests in order), the offs
    // and the logout handed over in one request (behind a login where there
    // is none), and their answers, so beside a controller that answers
    // within about 3.5 s all are answered in time, and a slower one, or one
    // that stands still for a while, carries them out after the end. Then
    // the logout's answer, the last thing the end waits for: what follows
    // waits for nothing the controller does.
    static constexpr int kSwitchOffTimeoutMs = 7500;
    static constexpr int kEndTimeoutMs = 8000;
    // A change of controller waits this long for the controller it leaves
    // to take its welder's switch-off.
    static constexpr int kLeaveTimeoutMs = 10000;
    // A due switch-off that nobody waits for may wait longer for its answer
    // than a caller: beside a controller that answers later than the request
    // time-out it is then taken once, not sent again and again. No longer,
    // though, than the end can wait for the turn it holds: the controller's
    // connection is the worker's until its request is answered or given up,
    // and the end must still hand its own switch-off over behind it within
    // its time.
    static constexpr int kDueSwitchOffTurnMs = kSwitchOffTimeoutMs - 500;
    // A program, from its start-up call (addAllModbusSignal) on, is taken
    // to run until its welder calls have paused for this long: the loop's
    // checks wait until then (see loopStepsAside).
    static constexpr int kProgramPauseMs = 60000;
    // The answer of a command that is not for the welder weld_agent drives:
    // the welder changed (another protocol, the direct driver, a new welder
    // address, another controller) while the command waited for its turn,
    // so it wrote nothing; and of a reading of the welder's inputs while
    // weld_agent drives no welder, where 1 would read as an arc that burns.
    static constexpr int kWelderNotDriven = -2;

    // The process-wide model, logging in with the credentials from the
    // environment (see ControllerCredentials).
    static DeviceOperationModel& Instance();

    explicit DeviceOperationModel(weld_agent::ControllerCredentials credentials);
    ~DeviceOperationModel();
    DeviceOperationModel(const DeviceOperationModel&) = delete;
    DeviceOperationModel& operator=(const DeviceOperationModel&) = delete;

    // The control loop: once a second, reconnect when needed and keep the
    // welder's signals registered. Returns 0 once stop() is called, at once
    // when it was called before.
    int exec();
    void stop();

    // Controller connection
    int connectHost(const std::string& ip, int port, int timeoutMs);
    bool isHostAccesible();
    std::string getHostConnectResult();
    int setHost(const std::string& ip, int port);
    std::string getHostIP();
    int getHostPort();
    int disconnectHost();
    bool getHostConnectStatus();
    bool getHostLoginStatus();
    int deviceIsConnectedNormally();
    void getArcInitiationSuccessSignal();

    // Welder signals on the controller
    std::string getDeviceIpPort();
    void addModbusSignal(int address, const std::string& name);
    void addModbusSignalInput(int address, const std::string& name);
    void addModbusSignalregisterInput(int address, const std::string& name);
    int checkAllModbusSignal(const std::vector<std::string>& present);
    int addAllModbusSignal();
    int deleteAllModbusSignal();
    int setDeviceIpPort(const std::string& ip, int port);
    std::string getDeviceIP();
    int getDevicePort();
    static bool exist(const std::vector<std::string>& list, const std::string& value);

    // Welder protocol selection
    std::set<std::string> supportedVendors();
    std::string getVendorName();
    int setVendorName(const std::string& name);
    // The welder that carries the welder commands out, as one text that
    // names it whole, with the selection since which it is driven as it is
    // ("ArtenPlus350 at 192.168.0.2:502 behind the controller at
    // 127.0.0.1:30004 since selection 1"; the direct driver's welder with
    // the welder its readings come from, each with its own selection; "no
    // welder"): whatever changes which welder that is, and every selection
    // of a welder, an address or a controller (the one driven again
    // included), changes the text, so a caller that began with one can
    // tell, in one request, that it is no longer driven as it was.
    // getVendorName names the protocol only, the direct driver's too.
    std::string getDrivenWelder();

    // Welder commands
    int robotReady(int state);
    int setWeldingStatus(int state);
    int setGasStatus(int state);
    int setInchingWireFeed(int state);
    int setReverseWireFeed(int state);
    int errReset(int state);
    int setCurrent(int amperes);
    int setVoltage(double volts);
    int setVoltageSeparationModel(double volts);
    int resetAddrToZero(int value);
    int setPowerWorkingModel(int on, int type);
    int getArcSuccessful();
    int getInWeldingStatus();
    int getCommunicationReady();
    double getCurrent();
    double getVoltage();

    // Stops the direct driver's heartbeat.
    int disconnect();
    // The first step of an orderly end, before anything waits for requests
    // in flight: from now on every welder command but a switch-off is
    // refused (answered as for an unreachable controller), and the welder
    // weld_agent drives, or drove last, is switched off (arc, gas, wire and
    // what else is due), ahead of every caller waiting for the controller,
    // within kSwitchOffTimeoutMs of its start. Once only; later calls do
    // nothing.
    void switchOffForTheEnd();
    // The orderly end: the welder switched off (unless already done), the
    // loop stopped, the heartbeat stopped, the controller login given up.
    // Each step that needs the controller is bounded, so a slow or lost
    // controller cannot hold the end up.
    void shutdown();

private:
    struct Private;

    void runLoopPass();
    // connectHost, each step in a turn of its own: however long the
    // connection took, the login has a whole request time-out.
    // The controller weld_agent drives when the connection has its turn,
    // unless `address` names one.
    int logIn(const std::optional<std::pair<std::string, int>>& address, int timeoutMs,
        ControllerGate::Priority priority);
    // The login's last step, the robot's name, in a turn of its own; the
    // login counts once it is done.
    int takeRobotName(ControllerGate::Priority priority);
    // The login answered with weld_agent's session, the robot's name maybe
    // still due: offs that may go now go.
    void noteSessionHeld();
    // The loop's login may go now (LoginPace); else nothing is asked.
    bool loginDue() const;
    // The loop's login failed with `code`: after an answer that could not
    // be read the next login waits its pause.
    void noteLoginFailed(int code);
    // weld_agent's login is done and no request has found it gone since.
    bool loginHeld() const;
    // The same, and no request has found the controller gone since it last
    // answered.
    bool loginShown() const;
    // Within the end's turn: every off due and the logout handed to the
    // controller in one request, arc first (behind a login, and a
    // connection, where there is none), then what the controllers left are
    // still owed, then its answer awaited within the switch-off's time.
    // Each off's SDK code.
    std::map<std::string, int> handOverTheEnd(const std::vector<std::string>& outputs);
    // The end's logout, handed over with the switch-off (or now, when the
    // end sent nothing else), answered within kEndTimeoutMs of the end's
    // start; then the session of a login that was under way and has been
    // answered since.
    void logOutForTheEnd();
    // A change of controller in one step, within its turn: the new address
    // and a new connection taken, and what the controller left is owed (the
    // offs due there, every off when its welder was driven, and the logout)
    // handed over on the connection weld_agent held there.
    // What it is owed, looked after until taken; nothing when nothing is
    // owed there.
    std::shared_ptr<weld_agent::LeftControllers::Left> leaveTheController(const std::string& newIp, int newPort);
    // Within the model lock: what the welder's signals name on the
    // controller at `address`, which weld_agent leaves.
    void rememberTheController(const std::string& address);
    // Within the model lock: the signals of the controller at `address`,
    // which weld_agent comes to (at its start too), as it left them; a move
    // due where they name, or may name, another welder address. What is to
    // be logged of that move, empty when none is due.
    std::string arriveAtTheController(const std::string& address);
    // `budgetMs` after the end began, and what is left of it (a moment at
    // least, for a turn that is free at once).
    std::chrono::steady_clock::time_point endDeadline(int budgetMs) const;
    std::chrono::milliseconds endTimeLeft(int budgetMs) const;
    // Once the end has begun, a command of a caller is not carried out.
    bool refusedForTheEnd(const char* name) const;
    bool loopRunning() const;
    bool hostAccessible(ControllerGate::Priority priority);
    // Whether the controller holds the login; nothing when it was busy with
    // others for a whole turn.
    std::optional<bool> loginState(ControllerGate::Priority priority);
    void logNotConnected();
    // The controller answered (or was found gone) just now.
    void noteReached(bool reached);
    bool reachedRecently() const;
    // A request (or a welder call of one request) took this long.
    void noteAnswerTime(std::chrono::steady_clock::duration took);
    // A caller is at work just now: a welder call came or was answered.
    // Unless it is a reading of current or voltage it may be a call of a
    // program that runs, which keeps the program running.
    void noteCallerAtWork(bool mayBeAProgramsCall = true);
    // A caller's request named a signal the controller does not hold.
    void noteSignalMissing();
    // Since a login, or a request that found a signal missing, the loop has
    // not yet found all the welder's signals there.
    bool signalsInDoubt() const;
    // A program runs (see kProgramPauseMs) beside a controller that answers
    // in more than half the request time: a request of another caller
    // under way would keep the program's next command from its answer.
    bool programRunsBesideASlowController() const;
    // A program's start-up call came or was answered just now.
    void noteProgramAtWork();
    // While a program runs (until its calls have paused for
    // kProgramPauseMs), and while callers are at work beside a slow
    // controller (a pause of a request time-out ends it) unless the signals
    // are in doubt: the loop makes no check of the signals.
    bool loopStepsAside() const;
    // What is left of the calling thread's turn holds `requests` requests
    // of the controller's last answer time.
    bool timeLeftFor(int requests) const;
    int checkSignals(const std::vector<std::string>& present, ControllerGate::Priority priority);
    // An output signal's two requests, within the calling thread's turn:
    // its registration (throws when it did not reach the controller), then
    // its run state, after which it is remembered.
    void addOutputSignal(int address, const std::string& name);
    void setOutputRunState(int address, const std::string& name);
    void noteRegistrationAnswered(std::chrono::steady_clock::time_point asked);
    // Registers the signals of the table that `present` does not name, in
    // one batch.
    int registerSignals(
        const AbstractDevice& device, const std::vector<std::string>& present, ControllerGate::Priority priority);
    // Moves the welder's signals to its address, in one batch with the
    // switch-off of the welder they leave, when they name, or may name,
    // another: 0 when none (or no more) are left behind, -1 when the
    // controller was not reached in time (the move stays due).
    int moveSignals(ControllerGate::Priority priority);
    bool signalsLeftBehind() const;
    // Within a turn: a batch of the signals whose answer did not come in
    // its own turn awaited, and taken in; false while it is under way.
    bool signalBatchSettled();
    // Within a turn: the batch handed over, its answer awaited and taken
    // in; `movesTo`, the welder address of a move. True once it did all it
    // was for.
    bool sendSignalBatch(
        std::unique_ptr<weld_agent::WelderSignalBatch> batch, const std::optional<std::string>& movesTo);
    bool takeInSignalBatch(const weld_agent::WelderSignalBatch& batch, const std::optional<std::string>& movesTo);
    // The controller client for one request within the calling thread's turn:
    // its time-out is what is left of the turn. Throws VelkException
    // (RequestTimeout) when nothing is left. Offs that are due go first, in
    // the same turn, unless the request is one of a login (the controller
    // takes no write before it) or carries them itself (a move of the
    // signals): whoever has the turn next sends them.
    enum class DueOffs { First, AfterTheLogin, InTheRequest };
    tesk::velk_sdk::RpcClient& controller(DueOffs dueOffs = DueOffs::First);
    // An off a caller asks for (or the whole welder's, at a change of
    // welder and at the end) comes after every switch-on asked before it
    // (see noteSwitchWrite). The one a move of the signals gives the welder
    // it leaves, or a selection gives the welder it left, does not: what is
    // switched on after it is for the welder weld_agent drives now.
    enum class OffAsked { AfterTheSwitchOnsBefore, ForTheWelderLeft };
    // Within the model lock: the output's off due, asked for anew.
    void makeOffDue(const std::string& signal, OffAsked asked = OffAsked::AfterTheSwitchOnsBefore);
    // How often the output's off was asked for so far.
    unsigned offsAskedOf(const std::string& signal) const;
    // The welder's outputs that make it weld or feed wire, the arc first.
    static const std::vector<std::string>& switchingOutputs();
    static bool isSwitchingOutput(const std::string& signal);
    // Whether an SDK result code tells what the controller did (done or
    // refused), not a request that did not reach it, was not answered in
    // time, or was answered with what cannot be read.
    static bool controllerReached(int code);
    // Why a request with that code was not taken, for the log.
    static std::string whyNotTaken(int code);
    // A write of a switching output: one that was not answered may still
    // be carried out late, so the output is owed an off until a write of it
    // is taken; an off the controller refuses leaves nothing to switch off.
    // A switch-on passes offsAskedOf as it was asked: an off asked since
    // then is due once the on is taken.
    void noteSwitchWrite(
        const std::string& signal, int value, int code, std::optional<unsigned> offsAskedWhenAsked = std::nullopt);

    // The switch-off road of the welder behind the controller's signals:
    // within a turn of switch-off priority (or the caller's own turn), the
    // outputs become due, and the offs due go, one request each, until those
    // asked for are written (what is due behind them goes with the worker).
    // Each output's SDK code: 0 taken; a code of a request not answered in
    // time, or not sent, leaves it due for the switch-off worker.
    std::map<std::string, int> switchOffModbus(const std::vector<std::string>& outputs,
        std::chrono::milliseconds budget, ControllerGate::Priority priority = ControllerGate::Priority::SwitchOff,
        OffAsked asked = OffAsked::AfterTheSwitchOnsBefore);
    // Within the current turn: writes the due offs in the order of
    // nextDueOff, one request each, until none of `asked` is due (every one
    // when `asked` is empty), or one does not reach the controller in time
    // (the rest stay due and are answered with its code). Those that
    // `asked` does not name are logged when taken: they are what an
    // earlier write may have left on.
    std::map<std::string, int> writeDueOffs(const std::set<std::string>& asked);
    // One request within the current turn: the next due off, with its SDK
    // code; nothing when none is due.
    std::optional<std::pair<std::string, int>> writeNextDueOff(const std::set<std::string>& asked);
    // The due off to write next: arc first, then gas, wire inching and
    // retract; those whose off was tried unanswered after the others.
    std::optional<std::string> nextDueOff() const;
    bool switchOffsDue() const;
    // Whether the offs due may go to the controller now: only with
    // weld_agent's session, without which the controller refuses them after
    // its whole answer time; and where weld_agent has switched nothing on
    // (no switch-on went there since weld_agent came to it: at its start,
    // or since a change of controller), not before the login is done:
    // nothing of its own burns there, and each off sent first would hold
    // the login up by a whole answer (beside a slow controller, the four
    // offs of a change of welder by longer than a run waits for the login).
    bool offsMayGo() const;
    // One attempt of the switch-off worker.
    weld_agent::RetryingWorker::Outcome carryDueOffs();
    // The direct driver's welder off (arc, gas, wire), the caller holding
    // the driver lock; false when the direct driver is not selected.
    bool switchOffDirectDriver();
    // Before a selection changes the welder behind the controller's
    // signals: that welder off, within the request time-out (due after it).
    void switchOffBeforeTheChange();
    // Whose welder weld_agent drives now.
    enum class Welder { None, Signals, DirectDriver };
    Welder drivenWelder() const;
    // Which of the two welders a selection makes the one driven anew: the
    // one behind the controller's signals (its protocol, its address, its
    // controller), the direct driver's, or, where the selection changes
    // which of them the commands reach, either.
    enum class Selected { SignalsWelder, DirectDriversWelder, Either };
    // Within the model lock, a selection, of the welder driven again too:
    // counted, and named with the welder it selects (getDrivenWelder), so
    // that a caller that began with the welder before tells it also where
    // the welder bears the same name as before.
    void noteSelection(Selected selected);
    // Within the model lock, the one step of a change of welder: a
    // selection that also keeps every command asked before it from the
    // welder it selects, with the offs of the welder behind the signals due
    // when that is the one left, so that whoever has the controller's turn
    // next sends them before anything of the new welder.
    void noteWelderChange(Selected selected, bool signalsWelderLeft = false);
    // A change of the protocol or to or from the direct driver: the direct
    // driver's welder switched off when it is the one left, then `prepare`
    // (the driver's connection, for the direct driver), then `select` and
    // the change in one step, all under one hold of the driver lock, `select`
    // under the model lock too. True when the direct driver's welder was
    // switched off.
    bool changeWelder(
        Welder before, const std::function<void()>& select, const std::function<void()>& prepare = nullptr);
    // The selections so far: taken when a command is asked, looked at
    // again once it has its turn, for a change of the welder that carries
    // it out (the direct driver's, or the one behind the signals).
    unsigned welderAskedFor() const;
    bool welderChangedSince(unsigned asked, Selected welder) const;
    // The same, logged as not carried out when the welder changed.
    bool notForTheWelderDriven(const char* name, unsigned asked, Selected welder) const;

    // Within a caller's turn, before a welder request: the signals are at
    // the welder's address and nothing a failed write may have left on stays
    // on. False when the request cannot go.
    bool readyForWelderRequest(ControllerGate::Priority priority);
    bool directDriverMode() const;
    void selectDirectDriver(Welder before);
    void startHeartbeat();
    void stopHeartbeat();
    using DriverCall = std::function<void(WeldingMachine&)>;
    using ControllerAction = std::function<int(tesk::common_interface::RegisterControl&)>;
    using RegisterAddress = int (AbstractDevice::*)() const;

    // The direct driver's answer to a command that has a driver call, when
    // it is selected: 0; -1 when the end refuses it; kWelderNotDriven for a
    // command asked (`asked`: the changes of welder then) of another welder.
    // Nothing when the command goes to the controller. A switch-off passes
    // no `asked`: it goes to whichever welder is driven.
    std::optional<int> byDirectDriver(const char* name, const DriverCall& driverCall, bool refusedForTheEndToo,
        std::optional<unsigned> asked = std::nullopt);
    bool protocolSelected() const;
    // The common road of a welder command: the direct driver when it is
    // selected and the command has a driver call, else the controller,
    // within the request time-out, for the welder driven when it was asked
    // (kWelderNotDriven once another is). Without a protocol it answers
    // `withoutWelder`. A reading (Sharing::WithIdenticalReadings) takes the
    // answer of an identical one's request that went out after it was asked.
    enum class Sharing { None, WithIdenticalReadings };
    int command(const char* name, const DriverCall& driverCall, const ControllerAction& action, int withoutWelder = 1,
        Sharing sharing = Sharing::None);
    // A switching output's off takes the switch-off road instead.
    int writeOutput(const char* name, const char* signal, int state, int success, const DriverCall& driverCall);
    int switchOff(const char* name, const char* signal, int success, const DriverCall& driverCall);
    int writeRegister(const char* name, RegisterAddress address, long long value, const DriverCall& driverCall);
    int readInput(const char* signal);
    bool updateFrequencySet(const std::string& signal) const;
    // The controller registered the signal anew, with its own update
    // frequency.
    void forgetUpdateFrequency(const std::string& signal);
    double readMeasurement(const char* signal, double fullScale, int (WeldingMachine::*driverCall)(double&));

    std::unique_ptr<Private> d;
    std::unique_ptr<WeldingMachine> machine_;
    // Sends the switch-offs that are due, as soon as the controller answers.
    std::unique_ptr<weld_agent::RetryingWorker> switchOffWorker_;
    // The controllers left by setHost that are still owed their welder's
    // switch-off or weld_agent's logout.
    std::unique_ptr<weld_agent::LeftControllers> leftControllers_;
    std::atomic<bool> heartbeatStop_{false};
    std::thread heartbeat_;
    std::atomic<bool> heartbeatRunning_{false};
    std::mutex heartbeatLock_;
};
