#include "device_operation_model.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include <powersource/welding_machine.h>
#include <velk_sdk/register_control.h>
#include <velk_sdk/runtime_machine.h>
#include <velk_sdk/velk_exception.h>

#include "agent_log.h"
#include "device_operation_model_p.h"
#include "device_registry.h"
#include "guarded_call.h"

namespace {

using weld_agent::guarded;

const char* const kDirectDriverVendor = "AOTAI";
const char* const kDirectDriverIp = "192.168.1.2";
const int kDirectDriverPort = 502;

int connectionErrorCode(const std::exception& e)
{
    if (const auto* velk = dynamic_cast<const tesk::common_interface::VelkException*>(&e))
        return velk->code();
    return tesk::common_interface::NotConnected;
}

} // namespace

DeviceOperationModel& DeviceOperationModel::Instance()
{
    static DeviceOperationModel model(weld_agent::ControllerCredentials::fromEnvironment());
    return model;
}

DeviceOperationModel::DeviceOperationModel(weld_agent::ControllerCredentials credentials)
    : d(std::make_unique<Private>(std::move(credentials)))
    , machine_(std::make_unique<WeldingMachine>())
{
    switchOffWorker_ = std::make_unique<weld_agent::RetryingWorker>(
        [this] { return carryDueOffs(); }, std::chrono::seconds(1));
    leftControllers_ = std::make_unique<weld_agent::LeftControllers>();
    setVendorName(d->vendorName);
    // Whatever the controller holds of the welder's signals was left by
    // another weld_agent, if any: they move to the welder it drives.
    std::string signalsMove;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        signalsMove = arriveAtTheController(d->hostIp + "," + std::to_string(d->hostPort));
    }
    WELD_AGENT_LOG(signalsMove);
}

DeviceOperationModel::~DeviceOperationModel()
{
    // Before anything it uses goes; it may still be asking the controller.
    switchOffWorker_->stop();
    leftControllers_.reset();
    stop();
    {
        std::lock_guard<std::mutex> heartbeat(heartbeatLock_);
        stopHeartbeat();
    }
    {
        std::lock_guard<std::mutex> driver(d->driverLock);
        machine_.reset();
    }
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->device.reset();
}

// ---------------------------------------------------------------- loop

// A stop is final, whenever it comes: an end signal can arrive before the
// loop has started, and a loop that started after it would log in and hold
// the session until the service is killed.
int DeviceOperationModel::exec()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> loop(d->loopLock);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            d->loopCondition.wait_until(loop, deadline, [this] { return d->stopped; });
            if (d->stopped)
                break;
        }
        runLoopPass();
    }
    return 0;
}

bool DeviceOperationModel::loopRunning() const
{
    std::lock_guard<std::mutex> loop(d->loopLock);
    return !d->stopped;
}

void DeviceOperationModel::stop()
{
    {
        std::lock_guard<std::mutex> loop(d->loopLock);
        d->stopped = true;
    }
    d->loopCondition.notify_all();
}

// Each step takes its own turn on the controller, after any waiting caller:
// a command never waits for more than one of the loop's requests. Beside a
// slow controller each request of the loop is one a caller may have to wait
// for: the login is not checked while the controller's answers show it.
void DeviceOperationModel::runLoopPass()
{
    const auto background = ControllerGate::Priority::Background;
    if (!loopRunning())
        return;
    // While callers are at work their own requests tell whether the login
    // is there: one that finds it gone makes the loop look.
    if (loginShown() && (reachedRecently() || loopStepsAside())) {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->lastConnectionResult = 0;
    } else {
        // After a login whose answer could not be read nothing is asked
        // until the next may go.
        if (!loginDue())
            return;
        // A controller kept busy by callers for a whole turn is there all
        // the same: a new login would leave the one it holds behind. The
        // pass ends, the next one looks again.
        const auto loggedIn = loginState(background);
        if (!loggedIn)
            return;
        int result = 0;
        if (!*loggedIn) {
            result = logIn(std::nullopt, kRequestTimeoutMs, background);
        } else if (!loginHeld()) {
            // A login whose answer came after its time: the controller holds
            // it, and the robot's name is what is left of it.
            result = takeRobotName(background);
        }
        {
            std::lock_guard<std::recursive_mutex> lock(d->lock);
            d->lastConnectionResult = result;
        }
        if (result != 0) {
            noteLoginFailed(result);
            logNotConnected();
            return;
        }
        // A stop asked for during a slow step ends the pass at the next one.
        if (!loopRunning())
            return;
    }
    if (loopStepsAside() || moveSignals(background) != 0 || !loopRunning())
        return;
    const bool checking = guarded("signal check", false, [this, background] {
        auto turn = d->gate.enter(background);
        if (!turn || loopStepsAside())
            return false;
        const auto asked = std::chrono::steady_clock::now();
        const int status = controller().getRuntimeMachine()->getStatus();
        noteAnswerTime(std::chrono::steady_clock::now() - asked);
        noteReached(true);
        return status == tesk::common_interface::Idle || status == tesk::common_interface::Running;
    });
    if (!checking || !loopRunning())
        return;
    const auto present = guarded("signal check", std::optional<std::vector<std::string>>(),
        [this, background]() -> std::optional<std::vector<std::string>> {
            auto turn = d->gate.enter(background);
            if (!turn || loopStepsAside())
                return std::nullopt;
            auto names = controller().getRegisterControl()->modbusGetSignalNames();
            noteReached(true);
            return names;
        });
    // What is missing is registered whoever is at work meanwhile: commands
    // of a missing signal fail until it is there, and a program does not
    // start before its welder's signals are (see pendant run).
    if (present && loopRunning())
        checkSignals(*present, background);
}

tesk::velk_sdk::RpcClient& DeviceOperationModel::controller(DueOffs dueOffs)
{
    const auto turn = d->gate.turnPriority();
    const bool switchingOff = turn == ControllerGate::Priority::Ending || turn == ControllerGate::Priority::SwitchOff;
    // From the end on only the end's own requests go out: another could
    // switch the welder on again, or hold the logout up; the end hands
    // every off over itself.
    if (d->ending && turn != ControllerGate::Priority::Ending)
        throw tesk::common_interface::VelkException(tesk::common_interface::RequestTimeout, "weld_agent is ending");
    // An off is due from the moment it is asked for, and the controller
    // takes requests in order: the loop's next request, or any other that
    // takes the turn before the switch-off worker, goes after it (beside a
    // slow controller, a whole answer later otherwise). Switch-off turns
    // send what is due themselves.
    if (dueOffs == DueOffs::First && !switchingOff && !d->writingDueOffs && switchOffsDue() && offsMayGo())
        writeDueOffs({});
    const auto left = d->gate.remaining();
    if (left.count() <= 0)
        throw tesk::common_interface::VelkException(
            tesk::common_interface::RequestTimeout, "no answer from the controller in time");
    d->client->setRequestTimeout(static_cast<int>(left.count()));
    return *d->client;
}

// ---------------------------------------------------------------- controller connection

int DeviceOperationModel::connectHost(const std::string& ip, int port, int timeoutMs)
{
    return logIn(std::make_pair(ip, port), timeoutMs, ControllerGate::Priority::Caller);
}

// A login given up before its answer came would leave the session it makes
// on the controller: it has a turn, and so a request time-out, of its own.
// The address is read in the connection's own turn: a change of
// controller while the login waited for it has taken another client, which
// must not be connected to the controller left.
int DeviceOperationModel::logIn(
    const std::optional<std::pair<std::string, int>>& address, int timeoutMs, ControllerGate::Priority priority)
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->loginHeld = false;
        d->sessionHeld = false;
    }
    using tesk::common_interface::ProtocolError;
    try {
        {
            auto turn = d->gate.enter(priority);
            if (!turn)
                return tesk::common_interface::RequestTimeout;
            std::pair<std::string, int> at;
            {
                std::lock_guard<std::recursive_mutex> lock(d->lock);
                at = address.value_or(std::make_pair(d->hostIp, d->hostPort));
            }
            if (const int result = controller(DueOffs::AfterTheLogin).connect(at.first, at.second)) {
                if (result == ProtocolError)
                    WELD_AGENT_LOG("connectHost failed: the controller's answer to the handshake could not be read ("
                        + std::to_string(result) + ")");
                return result;
            }
        }
        auto turn = d->gate.enter(priority);
        if (!turn)
            return tesk::common_interface::RequestTimeout;
        const auto asked = std::chrono::steady_clock::now();
        if (const int result = controller(DueOffs::AfterTheLogin).login(d->credentials.user, d->credentials.password)) {
            if (result == ProtocolError)
                WELD_AGENT_LOG("connectHost failed: the controller's answer to the login could not be read ("
                    + std::to_string(result)
                    + "): it holds no session as text, or a number no double holds; a session it names otherwise "
                      "is logged out, and weld_agent is not logged in");
            return result;
        }
        noteAnswerTime(std::chrono::steady_clock::now() - asked);
        noteSessionHeld();
        d->client->setRequestTimeout(timeoutMs);
    } catch (const std::exception& e) {
        WELD_AGENT_LOG(std::string("connectHost failed: ") + e.what());
        return connectionErrorCode(e);
    }
    return takeRobotName(priority);
}

// The last step of a login: the registration of the signals needs the
// robot's name. The login counts from here on.
int DeviceOperationModel::takeRobotName(ControllerGate::Priority priority)
{
    std::string robotName;
    try {
        auto turn = d->gate.enter(priority);
        if (!turn)
            return tesk::common_interface::RequestTimeout;
        const auto names = controller().getRobotNames();
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        if (!names.empty())
            d->robotName = names.front();
        robotName = d->robotName;
        d->loginHeld = true;
        d->sessionHeld = true;
        d->loginPace.reset();
        // What the controller holds now is not known: its signals are
        // looked at at once, whoever is at work.
        d->signalsInDoubt = true;
    } catch (const std::exception& e) {
        WELD_AGENT_LOG(std::string("connectHost failed: ") + e.what());
        return connectionErrorCode(e);
    }
    noteReached(true);
    weld_agent::writePlainLine("robot_name_:" + robotName);
    return 0;
}

// An answer of the controller within the request time-out showed the
// login: asked again, it would cost a request, beside a slow controller one
// a program's command may have to wait for.
bool DeviceOperationModel::isHostAccesible()
{
    if (reachedRecently() && loginHeld())
        return true;
    return hostAccessible(ControllerGate::Priority::Caller);
}

bool DeviceOperationModel::hostAccessible(ControllerGate::Priority priority)
{
    // Without its login weld_agent has nothing to ask: the loop logs in.
    if (!loginHeld()) {
        noteReached(false);
        logNotConnected();
        return false;
    }
    const auto state = loginState(priority);
    if (state)
        return *state;
    noteReached(false);
    logNotConnected();
    return false;
}

std::optional<bool> DeviceOperationModel::loginState(ControllerGate::Priority priority)
{
    auto turn = d->gate.enter(priority);
    if (!turn)
        return std::nullopt;
    bool accessible = false;
    try {
        // Logged in implies connected: one request, not two.
        const auto asked = std::chrono::steady_clock::now();
        accessible = controller().hasLogined();
        if (accessible)
            noteAnswerTime(std::chrono::steady_clock::now() - asked);
    } catch (const tesk::common_interface::VelkException& e) {
        // A turn that came too late to ask in: the controller is busy, not
        // gone (a check that runs out of time keeps the login it knew).
        if (e.code() == tesk::common_interface::RequestTimeout)
            return std::nullopt;
        WELD_AGENT_LOG(std::string("isHostAccesible failed: ") + e.what());
    } catch (const std::exception& e) {
        WELD_AGENT_LOG(std::string("isHostAccesible failed: ") + e.what());
    }
    if (accessible)
        noteSessionHeld();
    noteReached(accessible);
    if (!accessible) {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->loginHeld = false;
        d->sessionHeld = false;
        logNotConnected();
    }
    return accessible;
}

void DeviceOperationModel::noteSessionHeld()
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->sessionHeld = true;
    }
    if (switchOffsDue() && offsMayGo())
        switchOffWorker_->wake();
}

bool DeviceOperationModel::loginDue() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->loginPace.due(std::chrono::steady_clock::now());
}

void DeviceOperationModel::noteLoginFailed(int code)
{
    if (code != tesk::common_interface::ProtocolError)
        return;
    std::chrono::seconds pause;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        pause = d->loginPace.unreadAnswer(std::chrono::steady_clock::now());
    }
    WELD_AGENT_LOG("The next login goes in " + std::to_string(pause.count())
        + " s: the controller's answer to the login could not be read");
}

bool DeviceOperationModel::loginHeld() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->loginHeld;
}

bool DeviceOperationModel::loginShown() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->loginHeld && d->reachedAt;
}

void DeviceOperationModel::noteReached(bool reached)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    if (reached)
        d->reachedAt = std::chrono::steady_clock::now();
    else
        d->reachedAt.reset();
    d->hostReachedOnce = d->hostReachedOnce || reached;
    // A controller that answers takes what is due: a login back, say.
    if (reached && !d->owedOffs.empty())
        switchOffWorker_->wake();
}

void DeviceOperationModel::noteAnswerTime(std::chrono::steady_clock::duration took)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->lastAnswerTime = took;
}

void DeviceOperationModel::noteCallerAtWork(bool mayBeAProgramsCall)
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    const auto now = std::chrono::steady_clock::now();
    d->welderCallAnsweredAt = now;
    // The calls of a program that runs keep it running; the installation
    // screen's readings of current and voltage, every 100 ms while it is
    // open, are none of them.
    if (mayBeAProgramsCall && d->programCallAt && now - *d->programCallAt < std::chrono::milliseconds(kProgramPauseMs))
        d->programCallAt = now;
}

void DeviceOperationModel::noteProgramAtWork()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->programCallAt = std::chrono::steady_clock::now();
    d->welderCallAnsweredAt = d->programCallAt;
}

bool DeviceOperationModel::timeLeftFor(int requests) const
{
    std::chrono::steady_clock::duration answerTime;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        answerTime = d->lastAnswerTime;
    }
    return d->gate.remaining() > requests * answerTime;
}

// A caller that comes while one of the loop's requests is under way waits
// for its answer before its own goes out: beside a controller that takes
// its time, each of the loop's requests slows a run down by as much as the
// run's own, and beside one that takes more than half the request time the
// two do not fit in the caller's time: a run whose arc watch asks again and
// again would end at the first such meeting. So beside a controller that
// takes more than a tenth of the request time, the loop's checks wait until
// the callers have paused for a request time. A program's calls are more:
// the controller can become slow at any moment, and its first slow answer
// would then be the loop's own, and in real time a program goes without a
// welder command for seconds (its moves between two seams): from its
// start-up call on, the loop's checks wait, whatever the controller took so
// far, until its calls have paused for a minute, whatever else happens: a
// check under way would end the run. What the checks would find missing
// (a signal the controller lost), a caller's command finds too: that makes
// the loop look at once, when no program runs; a login found gone, or just
// made, likewise.
bool DeviceOperationModel::loopStepsAside() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    const auto now = std::chrono::steady_clock::now();
    const bool slow = d->lastAnswerTime > std::chrono::milliseconds(kRequestTimeoutMs / 10);
    const bool callerAtWork
        = d->welderCallAnsweredAt && now - *d->welderCallAnsweredAt < std::chrono::milliseconds(kRequestTimeoutMs);
    const bool programAtWork = d->programCallAt && now - *d->programCallAt < std::chrono::milliseconds(kProgramPauseMs);
    return programAtWork || (!d->signalsInDoubt && slow && callerAtWork);
}

bool DeviceOperationModel::programRunsBesideASlowController() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->lastAnswerTime > std::chrono::milliseconds(kRequestTimeoutMs / 2) && d->programCallAt
        && std::chrono::steady_clock::now() - *d->programCallAt < std::chrono::milliseconds(kProgramPauseMs);
}

void DeviceOperationModel::noteSignalMissing()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->signalsInDoubt = true;
}

bool DeviceOperationModel::signalsInDoubt() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->signalsInDoubt;
}

// Within one request time-out of the controller's last answer: a command then
// goes straight to its request (one request instead of two beside a slow
// controller), and a lost connection shows in that request's result.
bool DeviceOperationModel::reachedRecently() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->reachedAt
        && std::chrono::steady_clock::now() - *d->reachedAt < std::chrono::milliseconds(kRequestTimeoutMs);
}

void DeviceOperationModel::logNotConnected()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    WELD_AGENT_LOG("The velk control is not connected: " + d->hostIp + "," + std::to_string(d->hostPort));
}

std::string DeviceOperationModel::getHostConnectResult()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    switch (d->lastConnectionResult) {
    case tesk::common_interface::ConnectionDenied:
        return "The connection to the host is denied";
    case 0:
        return "Host: OK";
    case tesk::common_interface::VersionMismatch:
        return "The SDK version is not compatible with the server version";
    default:
        return "Unknown error";
    }
}

int DeviceOperationModel::disconnectHost()
{
    auto turn = d->gate.enter();
    if (!turn)
        return tesk::common_interface::RequestTimeout;
    return guarded("disconnectHost", static_cast<int>(tesk::common_interface::NotConnected), [this] {
        int result = 0;
        if (controller().hasLogined())
            result = controller().logout();
        if (controller().hasConnected())
            result = controller().disconnect();
        return result;
    });
}

std::string DeviceOperationModel::getHostIP()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->hostIp;
}

int DeviceOperationModel::getHostPort()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->hostPort;
}

bool DeviceOperationModel::getHostConnectStatus()
{
    auto turn = d->gate.enter();
    return turn && guarded("getHostConnectStatus", false, [this] { return controller().hasConnected(); });
}

bool DeviceOperationModel::getHostLoginStatus()
{
    auto turn = d->gate.enter();
    return turn && guarded("getHostLoginStatus", false, [this] { return controller().hasLogined(); });
}

int DeviceOperationModel::deviceIsConnectedNormally()
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        if (!d->device)
            return 1;
    }
    return isHostAccesible() ? 6 : -1;
}

void DeviceOperationModel::getArcInitiationSuccessSignal()
{ }

// Each of the four numbers is read as the decimal number it spells, also
// with leading zeros ("192.168.000.002", as some welders' panels show an
// address): held as written, the same address would name another welder
// (another device key for its signals, another welder in getDrivenWelder),
// and a run would be refused as driving another welder than its own.
std::optional<std::string> DeviceOperationModel::plainIpv4(const std::string& text)
{
    std::string plain;
    int parts = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t digits = 0;
        int value = 0;
        while (at + digits < text.size() && text[at + digits] >= '0' && text[at + digits] <= '9' && digits < 4) {
            value = value * 10 + (text[at + digits] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255)
            return std::nullopt;
        ++parts;
        plain += std::to_string(value);
        at += digits;
        if (at == text.size())
            return parts == 4 ? std::optional<std::string>(plain) : std::nullopt;
        if (text[at] != '.' || parts == 4)
            return std::nullopt;
        plain += '.';
        ++at;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- protocol selection

std::set<std::string> DeviceOperationModel::supportedVendors()
{
    return DeviceRegistry::Instance().allNames();
}

std::string DeviceOperationModel::getVendorName()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->device ? d->device->vendorName() : std::string();
}

// Each welder is named with the selection since which it is driven as it
// is: a welder switched off, or made anew, by a selection and selected
// again bears the same name otherwise.
std::string DeviceOperationModel::getDrivenWelder()
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    const auto since = [](unsigned selection) { return " since selection " + std::to_string(selection); };
    std::string behindTheController;
    if (d->device)
        behindTheController = d->device->vendorName() + " at " + d->deviceIp + ":" + std::to_string(d->devicePort)
            + " behind the controller at " + d->hostIp + ":" + std::to_string(d->hostPort)
            + since(d->signalsWelderSelection);
    if (d->vendorName == kDirectDriverVendor)
        return std::string("the direct driver's welder ") + kDirectDriverVendor + " at " + kDirectDriverIp + ":"
            + std::to_string(kDirectDriverPort) + since(d->driversWelderSelection)
            + (behindTheController.empty() ? std::string() : ", its readings from " + behindTheController);
    return behindTheController.empty() ? std::string("no welder") : behindTheController;
}

// Whatever the selection, the welder weld_agent drove before is switched off
// when another takes its place: once weld_agent no longer drives it,
// nothing of weld_agent reaches it, and it keeps what it was last told (a
// run's arc-off then goes elsewhere, and the end cannot find it either).
// The new welder is taken in one step, with that welder's offs due, so that
// they go before anything of the new one.
int DeviceOperationModel::setVendorName(const std::string& name)
{
    std::lock_guard<std::mutex> heartbeat(heartbeatLock_);
    const Welder before = drivenWelder();
    if (name == kDirectDriverVendor) {
        selectDirectDriver(before);
        if (before == Welder::Signals)
            switchOffBeforeTheChange();
        return 0;
    }

    std::shared_ptr<AbstractDevice> selected;
    bool kept = false;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        kept = d->device ? d->device->vendorName() == name : name.empty();
        if (kept && before != Welder::DirectDriver) {
            // Nothing changes, but a run that began with the welder sees
            // the selection, as it sees every one.
            noteSelection(Selected::SignalsWelder);
            if (d->device)
                d->vendorName = name;
            WELD_AGENT_LOG("The vendor agreement has been set to " + name);
            return 0;
        }
        if (kept)
            selected = d->device;
    }
    if (!kept)
        selected = DeviceRegistry::Instance().create(name);
    // Every other selection, taken or refused, ends direct-driver mode, and
    // before the heartbeat stops: without its heartbeat the welder drops
    // the arc, so no driver command may come after the last beat. A refused
    // name leaves no welder driven, through the controller or the direct
    // driver: every welder command answers 1.
    const bool leftDirectDriver = changeWelder(before, [&] {
        if (before == Welder::DirectDriver)
            d->vendorName.clear();
        d->device = selected;
        if (selected)
            d->vendorName = selected->vendorName();
    });
    if (leftDirectDriver)
        WELD_AGENT_LOG("Welder switched off before the change of welder: arc off, gas off, wire off, retract off");
    stopHeartbeat();
    if (before == Welder::Signals)
        switchOffBeforeTheChange();
    if (kept) {
        WELD_AGENT_LOG("The vendor agreement has been set to " + name);
        return 0;
    }
    if (!selected) {
        WELD_AGENT_LOG("Set the vendor agreement to " + name + "error!");
        return -1;
    }
    // Not under the model lock: the check waits for the controller.
    checkAllModbusSignal({});
    WELD_AGENT_LOG("Set the vendor agreement to " + name);
    return 0;
}

// ---------------------------------------------------------------- direct driver

bool DeviceOperationModel::directDriverMode() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->vendorName == kDirectDriverVendor;
}

DeviceOperationModel::Welder DeviceOperationModel::drivenWelder() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    if (d->vendorName == kDirectDriverVendor)
        return Welder::DirectDriver;
    return d->device ? Welder::Signals : Welder::None;
}

// The driver is ready before the mode is taken: a command that finds the
// direct driver selected finds it connected. Connecting and taking the
// mode are one hold of the driver lock: a command asked of the welder
// before, that waited for the driver meanwhile, finds the change made and
// writes nothing.
void DeviceOperationModel::selectDirectDriver(Welder before)
{
    const auto connectDriver = [this] {
        guarded("direct driver selection", 0, [this] {
            machine_->createWeldingMachine(WeldingMachineType::DigitalInverter);
            const std::string ip = kDirectDriverIp;
            const int port = kDirectDriverPort;
            const int slave = 0;
            machine_->connect(ip, port, slave);
            machine_->robotReady();
            const WorkingMode mode = WorkingMode::RobotNetwork;
            machine_->setWorkingMode(mode);
            // The first beat before the selection is answered: the welder
            // watches for the heartbeat from then on, so an arc struck at
            // once still goes out when this process dies before its
            // heartbeat thread has beaten.
            bool ready = true;
            machine_->robotIsReady(ready);
            return 0;
        });
    };
    if (before != Welder::DirectDriver) {
        changeWelder(before, [this] { d->vendorName = kDirectDriverVendor; }, connectDriver);
    } else {
        // The driver's welder is made anew (createWeldingMachine), whatever
        // it was doing: a command asked before is not carried out by it.
        std::lock_guard<std::mutex> driver(d->driverLock);
        {
            std::lock_guard<std::recursive_mutex> lock(d->lock);
            noteWelderChange(Selected::DirectDriversWelder);
        }
        connectDriver();
    }
    stopHeartbeat();
    startHeartbeat();
}

void DeviceOperationModel::startHeartbeat()
{
    heartbeatStop_ = false;
    // The selection gave the first beat.
    heartbeat_ = std::thread([this] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::microseconds(200000));
            if (heartbeatStop_)
                return;
            std::lock_guard<std::mutex> driver(d->driverLock);
            guarded("heartbeat", 0, [this] {
                bool ready = true;
                return machine_->robotIsReady(ready);
            });
        }
    });
    heartbeatRunning_ = true;
}

void DeviceOperationModel::stopHeartbeat()
{
    if (!heartbeatRunning_)
        return;
    heartbeatStop_ = true;
    if (heartbeat_.joinable())
        heartbeat_.join();
    heartbeatRunning_ = false;
}

int DeviceOperationModel::disconnect()
{
    std::lock_guard<std::mutex> heartbeat(heartbeatLock_);
    stopHeartbeat();
    return 0;
}
