#include "race_round.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <optional>
#include <sstream>
#include <thread>

#include <signal.h>

#include "driven_welder.h"
#include "installation/device_service/vendor_selection.h"
#include "race_judge.h"
#include "round_timeline.h"
#include "support/stopped_process.h"
#include "support/wait_support.h"

namespace race {

namespace {

using nlohmann::json;

// weld_agent's changes take their time beside a controller that has just
// come back (a login, a move of fourteen signals, their registration).
constexpr std::chrono::seconds kSetUpBound{45};
// Beside a quick controller the registration takes a second or two.
constexpr std::chrono::seconds kSignalsBound{20};
// After the faults end: the longest answer time given, for the requests it
// held, and a margin; then the welders must stand still this long.
constexpr std::chrono::milliseconds kQuietMargin{2500};
constexpr std::chrono::milliseconds kStillFor{4000};
// Owed offs go again once a second and a controller left is waited for
// 10 s: far past both.
constexpr std::chrono::seconds kSettleBound{45};

Operation setupOperation(Operation::Kind kind, const std::string& method, json params, int output = -1)
{
    Operation op;
    op.kind = kind;
    op.method = method;
    op.params = std::move(params);
    op.output = output;
    return op;
}

// Local wall-clock time, as weld_agent's log lines stamp it, to the
// millisecond.
std::string wallClock(long long epochMs)
{
    const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::ostringstream out;
    out << std::put_time(&local, "%Y-%m-%d %H:%M:%S") << "." << std::setw(3) << std::setfill('0') << epochMs % 1000;
    return out.str();
}

// Every thread's stack of the process, when WELD_RACE_BACKTRACES is set and
// gdb is there: where weld_agent stands when the welders do not settle.
std::string backtraces(pid_t pid)
{
    const char* wanted = std::getenv("WELD_RACE_BACKTRACES");
    if (!wanted || std::string(wanted) != "1")
        return "";
    const std::string command
        = "timeout 60 gdb -batch -nx -p " + std::to_string(pid) + " -ex 'thread apply all bt' 2>&1";
    std::string text;
    if (FILE* gdb = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, gdb))
            text.append(buffer, n);
        ::pclose(gdb);
    }
    return text;
}

} // namespace

RaceRound::RaceRound(std::array<controller_sim_testing::ControllerSimProcess*, 2> controllers,
    controller_sim_testing::ChildProcess& agent, int agentPort, std::string tracePath)
    : controllers_(controllers)
    , agent_(agent)
    , caller_(agentPort)
    , agentPort_(agentPort)
    , tracePath_(tracePath)
    , faults_{std::make_unique<ControllerFaults>(*controllers[0], 'A'),
          std::make_unique<ControllerFaults>(*controllers[1], 'B')}
    , observer_(controllers, {faults_[0].get(), faults_[1].get()}, caller_, std::move(tracePath))
    , log_(agent.outputFile())
{ }

void RaceRound::record(const Operation& op)
{
    journal_.record(caller_.carryOut(op, -1));
}

bool RaceRound::moveTheSignalsTo(const Address& welder)
{
    return test_support::waitUntil(
        [&] {
            record(setupOperation(Operation::Kind::WelderAddress, "setDeviceIpPort", {welder.ip, welder.port}));
            return journal_.calls().back().answeredWith(0);
        },
        kSetUpBound, [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
}

bool RaceRound::loggedIn()
{
    return test_support::waitUntil(
        [&] { return caller_.call("isHostAccesible").value("result", false) == true; }, kSetUpBound);
}

// As a technician meets it: weld_agent moves the signals on the controller
// it starts beside (A) away from the welder address it starts with, and
// ends, is killed, or is killed while it hands that move to the controller
// standing still (which carries it out once it goes on). The one started
// anew must light the welder it reports: its first switch-on is judged as
// every switch-on of the round is.
bool RaceRound::restartAgent(const StartState& start, std::string& trouble)
{
    using Restart = StartState::Restart;
    const Restart how = start.restart;
    if (how == Restart::None)
        return true;
    if (how == Restart::AsAnInstallationOpens)
        return openAnInstallation(start.standstillMs, trouble);
    const Address& startUpWelder = kWelderAddresses[0];
    const Address& away = kWelderAddresses[2];
    record(setupOperation(Operation::Kind::Host, "setHost", {kControllers[0].ip, kControllers[0].port}));
    if (!loggedIn()) {
        trouble = "weld_agent did not log into " + kControllers[0].key() + " before its restart";
        return false;
    }
    if (how != Restart::AfterAKillMidMove && !moveTheSignalsTo(away)) {
        trouble = "weld_agent did not move the welder's signals to " + away.key() + " before its restart";
        return false;
    }
    if (how != Restart::AfterAnEnd)
        observer_.noteSessionsOfAKilledAgent();
    std::optional<test_support::StoppedController> stopped;
    std::thread moving;
    if (how == Restart::AfterAKillMidMove) {
        stopped.emplace(controllers_[0]->pid());
        moving = std::thread([this, away] { caller_.call("setDeviceIpPort", {away.ip, away.port}); });
        const std::string asked = "Set ip,port success: " + away.key();
        test_support::waitUntil(
            [&] {
                const auto lines = log_.linesSince(roundStart_);
                return std::any_of(lines.begin(), lines.end(),
                    [&](const LogStamper::Line& line) { return line.text.find(asked) != std::string::npos; });
            },
            std::chrono::seconds(5));
        // The move's request on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } else if (how == Restart::AfterAnEnd) {
        ::kill(agent_.pid(), SIGTERM);
        test_support::waitUntil([&] { return !agent_.running(); }, std::chrono::seconds(15));
    }
    agent_.kill();
    if (moving.joinable())
        moving.join();
    stopped.reset();
    std::string why;
    if (!controller_sim_testing::ChildProcess::waitForPortClosed(agentPort_, std::chrono::seconds(10))
        || !agent_.start(&why)
        || !controller_sim_testing::ChildProcess::waitForPort(agentPort_, std::chrono::seconds(10))) {
        trouble = "weld_agent could not be started anew: " + why;
        return false;
    }
    if (!loggedIn()) {
        trouble = "weld_agent, started anew, did not log into " + kControllers[0].key();
        return false;
    }
    const auto arcOutput
        = [](Operation::Kind kind, int state) { return setupOperation(kind, kOutputs[0].method, {state}, 0); };
    const bool lit = test_support::waitUntil(
        [&] {
            journal_.record(caller_.carryOut(arcOutput(Operation::Kind::SwitchOn, 1), -1));
            return journal_.calls().back().succeeded();
        },
        kSetUpBound, [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    record(arcOutput(Operation::Kind::SwitchOff, 2));
    if (!lit) {
        trouble = "weld_agent, started anew beside the signals the one before left, carried no switch-on out as "
                  "it reports the welder at "
            + startUpWelder.key();
        return false;
    }
    return true;
}

// As a technician meets it: an installation of the direct driver opens
// while the controller stands still a few seconds. The installation that
// goes ends its weld_agent (SIGTERM); the new one launches its own and
// selects "AOTAI" in it as every installation does (VendorSelection: again
// while nobody listens yet, never again once the selection has reached
// weld_agent, however late its answer comes). weld_agent, which answers it
// only once its switch-off of the welder left has had its turn, carries out
// that one selection: the direct driver's welder made anew once, and the
// selection it names the second (its own of its default protocol is the
// first). A selection made again would end a run under way as a change of
// welder. The selection is recorded as the installation's call, so that
// the round judges it as every other.
bool RaceRound::openAnInstallation(int standstillMs, std::string& trouble)
{
    if (agent_.running()) {
        ::kill(agent_.pid(), SIGTERM);
        if (!test_support::waitUntil([&] { return !agent_.running(); }, std::chrono::seconds(15)))
            observer_.noteSessionsOfAKilledAgent();
    }
    agent_.kill();
    if (!controller_sim_testing::ChildProcess::waitForPortClosed(agentPort_, std::chrono::seconds(10))) {
        trouble = "the weld_agent before the installation's did not end";
        return false;
    }
    const long long openedTraceMs = WeldingMachine::clockMs();
    RecordedCall selection;
    selection.client = kInstallation;
    selection.operation = setupOperation(Operation::Kind::Vendor, "setVendorName", {kDirectDriverVendor});
    std::unique_ptr<VendorSelection> installations;
    {
        const test_support::StoppedController standing(controllers_[0]->pid());
        std::string why;
        if (!agent_.start(&why)) {
            trouble = "weld_agent could not be started anew: " + why;
            return false;
        }
        selection.sent = selection.lookedFrom = Clock::now();
        selection.sentTraceMs = WeldingMachine::clockMs();
        installations = VendorSelection::inWeldAgent(kDirectDriverVendor, [] { return true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(standstillMs));
    }
    const bool settled = test_support::waitUntil([&] { return !installations->pending(); }, kSetUpBound);
    selection.answeredTraceMs = WeldingMachine::clockMs();
    selection.answered = selection.lookedUntil = Clock::now();
    const std::optional<int> answer = installations->answer();
    selection.reply = answer ? json{{"result", *answer}} : json{{"transport", "not answered"}};
    journal_.record(selection);
    if (!settled) {
        trouble = "the installation's selection of \"AOTAI\" was neither answered nor given up";
        return false;
    }
    if (!loggedIn()) {
        trouble = "weld_agent, started as the installation opened, did not log into " + kControllers[0].key();
        return false;
    }
    int madeAnew = 0;
    for (const DriverCall& call : observer_.lookAtTheDriver(openedTraceMs).calls)
        madeAnew += call.call.rfind("createWeldingMachine(", 0) == 0;
    const std::optional<Reported> reported = caller_.reported();
    const auto named = reported ? DrivenWelder::parse(reported->driven) : std::nullopt;
    const std::optional<unsigned> counted = named ? named->selectionsCounted() : std::nullopt;
    if (madeAnew != 1 || !named || !named->switchesByTheDriver() || counted != 2u)
        startFindings_.push_back("the installation's one selection of \"AOTAI\" (answered "
            + (answer ? std::to_string(*answer) : std::string("nothing")) + ") made the direct driver's welder anew "
            + std::to_string(madeAnew) + " times, and weld_agent names "
            + (reported ? reported->driven : std::string("nothing"))
            + " (it should drive that welder since selection 2)");
    return true;
}

bool RaceRound::setUp(const StartState& start, std::string& trouble)
{
    using Kind = Operation::Kind;
    if (!restartAgent(start, trouble))
        return false;
    const Address& host = kControllers[start.controller];
    const Address& welder = kWelderAddresses[start.welderAddress];
    record(setupOperation(Kind::Host, "setHost", {host.ip, host.port}));
    // The protocol first, so that its signals are registered at the
    // welder's address even when the round starts with another selection.
    record(setupOperation(Kind::Vendor, "setVendorName", {kModbusVendor}));
    if (!loggedIn()) {
        trouble = "weld_agent did not log into " + host.key();
        return false;
    }
    const auto signalsAtTheWelder
        = [&] { return observer_.lookAt(start.controller, steadyMs(roundStart_)).holdsSignalsAt(welder.key()); };
    if (!moveTheSignalsTo(welder)) {
        trouble = "weld_agent did not move the welder's signals to " + welder.key();
        return false;
    }
    // A weld_agent started anew does not know where the signals are: it
    // must move them to the welder it reports, whatever they name.
    if (start.restart != StartState::Restart::None && !test_support::waitUntil(signalsAtTheWelder, kSignalsBound)) {
        trouble = "weld_agent, started anew, reports the welder at " + welder.key() + " on " + host.key()
            + " and answered its move 0, without holding its fourteen signals there";
        return false;
    }
    if (!test_support::waitUntil(signalsAtTheWelder, kSignalsBound)) {
        // A controller weld_agent comes back to may still hold the signals
        // where weld_agent left them: a move by way of another address
        // brings them to the round's.
        notes_.push_back("weld_agent reported the welder at " + welder.key() + " on " + host.key()
            + " without holding its signals there; the round's setup moved them by way of another address");
        if (!moveTheSignalsTo(kWelderAddresses[(start.welderAddress + 1) % kWelderAddresses.size()])
            || !moveTheSignalsTo(welder) || !test_support::waitUntil(signalsAtTheWelder, kSignalsBound)) {
            trouble = "weld_agent, which reports the welder at " + welder.key() + " on " + host.key()
                + ", did not hold its fourteen signals there";
            return false;
        }
    }
    if (start.vendor != kModbusVendor)
        record(setupOperation(Kind::Vendor, "setVendorName", {start.vendor}));
    for (std::size_t i = 0; i < kOutputs.size(); ++i)
        record(setupOperation(Kind::SwitchOff, kOutputs[i].method, {2}, static_cast<int>(i)));
    for (std::size_t i = 0; i < kOutputs.size(); ++i)
        if (start.on[i])
            record(setupOperation(Kind::SwitchOn, kOutputs[i].method, {1}, static_cast<int>(i)));
    return true;
}

Observation RaceRound::settle(
    Clock::time_point faultsEnded, Clock::time_point joined, std::vector<std::string>& findings, long long& quietMs)
{
    int longestDelayMs = 0;
    for (const auto& faults : faults_)
        longestDelayMs = std::max(longestDelayMs, faults->longestDelayMs());
    const auto earliest = std::max(faultsEnded + std::chrono::milliseconds(longestDelayMs) + kQuietMargin, joined);
    const auto bound = joined + kSettleBound;
    const RaceJudge judge(journal_.calls(), roundStart_);
    std::string still;
    auto stillSince = Clock::now();
    Observation o;
    for (;;) {
        o = observer_.look(roundStart_, roundStartTraceMs_);
        const auto now = Clock::now();
        if (const std::string fingerprint = o.fingerprint(); fingerprint != still) {
            still = fingerprint;
            stillSince = now;
        }
        findings = judge.judgeState(o);
        const bool settled = now >= earliest && now - stillSince >= kStillFor;
        if ((settled && findings.empty()) || now >= bound) {
            if (!settled)
                findings.push_back("the welders and sessions did not stand still within "
                    + std::to_string(kSettleBound.count()) + " s after the faults ended");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    quietMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - joined).count();
    return o;
}

RoundOutcome RaceRound::run(const RoundPlan& plan)
{
    RoundOutcome outcome;
    journal_.clear();
    notes_.clear();
    startFindings_.clear();
    roundStart_ = Clock::now();
    roundStartTraceMs_ = WeldingMachine::clockMs();
    log_.forget(roundStart_);

    std::string trouble;
    if (!setUp(plan.start, trouble)) {
        outcome.findings.push_back("the round could not begin: " + trouble);
        outcome.report = report(plan, observer_.look(roundStart_, roundStartTraceMs_));
        return outcome;
    }

    const auto operationsEnd = Clock::now() + std::chrono::milliseconds(plan.operationsMs);
    for (std::size_t c = 0; c < faults_.size(); ++c)
        faults_[c]->begin(plan.faults[c]);
    std::vector<std::thread> clients;
    for (std::size_t c = 0; c < plan.clients.size(); ++c) {
        clients.emplace_back([&, c] {
            for (const Operation& op : plan.clients[c]) {
                const auto at = Clock::now() + std::chrono::milliseconds(op.pauseBeforeMs);
                if (at >= operationsEnd && !op.back)
                    return;
                std::this_thread::sleep_until(at);
                journal_.record(caller_.carryOut(op, static_cast<int>(c)));
            }
        });
    }
    std::this_thread::sleep_until(operationsEnd);
    for (const auto& faults : faults_)
        faults->end();
    const auto faultsEnded = Clock::now();
    for (auto& client : clients)
        client.join();
    const auto joined = Clock::now();

    for (const auto& faults : faults_)
        if (const std::string t = faults->trouble(); !t.empty())
            outcome.findings.push_back("the harness could not restore a controller: " + t);
    std::vector<std::string> findings = startFindings_;
    std::vector<std::string> settling;
    const Observation o = settle(faultsEnded, joined, settling, outcome.quietMs);
    findings.insert(findings.end(), settling.begin(), settling.end());
    const RaceJudge judge(journal_.calls(), roundStart_);
    const std::vector<std::string> history = judge.judgeHistory(o, &outcome.judgedSwitchOns);
    findings.insert(findings.end(), history.begin(), history.end());
    if (!agent_.running())
        findings.push_back("weld_agent ended (exit status " + std::to_string(agent_.exitStatus()) + ")");
    outcome.findings.insert(outcome.findings.end(), findings.begin(), findings.end());
    outcome.calls = static_cast<int>(journal_.calls().size());
    outcome.notes = notes_;
    if (!outcome.findings.empty()) {
        outcome.report = report(plan, o);
        if (agent_.running())
            outcome.report += "weld_agent's threads:\n" + backtraces(agent_.pid());
    }
    return outcome;
}

std::string RaceRound::report(const RoundPlan& plan, const Observation& o) const
{
    std::ostringstream out;
    out << "the round began at " << wallClock(roundStartTraceMs_) << " (weld_agent's log time)\n" << plan.text();
    RoundTimeline timeline(roundStart_);
    for (const auto& faults : faults_)
        for (const auto& [at, what] : faults->applied())
            timeline.add(at, "FAULT  " + what);
    for (const RecordedCall& call : journal_.calls()) {
        timeline.add(call.sent, "CALL   " + callerName(call.client) + ": " + call.operation.text());
        timeline.add(call.answered, "ANSWER " + call.text(roundStart_));
    }
    const auto atMs = [](long long ms) { return Clock::time_point(std::chrono::milliseconds(ms)); };
    for (std::size_t c = 0; c < o.controllers.size(); ++c)
        for (const auto& write : o.controllers[c].coilWrites)
            for (const Output& output : kOutputs)
                if (write["address"] == output.coil)
                    timeline.add(atMs(write["t_ms"].get<long long>()),
                        std::string("COIL   ") + char('A' + c) + " " + write["device"].get<std::string>() + " "
                            + output.name + (write["on"].get<bool>() ? " on" : " off"));
    for (const DriverCall& call : o.driver.calls)
        timeline.add(roundStart_ + std::chrono::milliseconds(call.stampMs - roundStartTraceMs_), "DRIVER " + call.call);
    for (const LogStamper::Line& line : log_.linesSince(roundStart_))
        timeline.add(line.seen, "LOG    " + line.text);
    out << "what happened (ms since the round began; a log line when it was seen, within a few ms):\n"
        << timeline.text() << "the welders at the end:\n"
        << o.text();
    return out.str();
}

} // namespace race
