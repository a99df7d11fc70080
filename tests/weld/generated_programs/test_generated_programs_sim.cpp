// Programs a user can build, generated from a seed over every node type and
// the usual edits, in the four welder forms, run on the controller's script
// runtime (in process; the device forms through a real weld_agent). Every
// run keeps the rules of TimelineRules: it ends normally or is refused for a
// named undefined node, leaves arc, gas and laser off before the runtime's
// own switch-off, never travels with the arc on, and strikes once per seam
// group, spot and bead; and those of StrikeValueRule: each strike has the
// current and voltage (a laser: the peak power) in force for it, in every
// form alike, and the direct driver's welder is struck as the run strikes
// it. Each program then runs again and is ended another way at a moment
// mid-seam (RunEnding: a stop, a pause and play, weld_agent ended or
// killed); after every run, however it ended, the welder itself must be
// off (WelderState). A few direct-driver programs are stored and run with
// `pendant run`, as a user runs them without a window. Every program keeps
// about a third of its nodes' keys as other kinds that hold their values
// exactly ("1" and 1.0 for 1, 0 and "false" for a switch off, a list of
// texts for a pose), which must write the script the values write; half of
// them hold anything in up to three keys no script line reads, which must
// change nothing; one in four lacks up to three keys, which must write the
// script of their defaults (or refuse a point marked taught without its
// pose, naming the key); one in eight holds, under a key the script reads,
// a value no setting of its kind reads, a feature or a TCP, or a value
// outside the key's range, which must refuse it naming the node and the key
// (through `pendant run` too), nothing run. Those that still run are run.
//
// CI runs a fixed seed. To try others by hand:
//   WELD_GENERATED_SEED=12345 WELD_GENERATED_COUNT=2000 WELD_GENERATED_DEVICE_COUNT=200
//   build/tests/weld_generated_programs_test_generated_programs_sim
// (inside `unshare -n`, loopback up). WELD_GENERATED_COUNT programs go
// through the I/O and the laser, WELD_GENERATED_DEVICE_COUNT through
// weld_agent and as many through the direct driver, WELD_GENERATED_PENDANT_COUNT
// through `pendant run`. Program i of a run has the seed WELD_GENERATED_SEED + i
// (+ 100000 through weld_agent, + 200000 through the direct driver, + 300000
// through `pendant run`); a failure prints that seed, the edits that
// built the program and its tree. Each run is cut into ranges of its
// programs (SeedRange), each a test of its own that ctest runs beside the
// others (the I/O and laser run's third of eight: GeneratedPrograms/
// ThroughTheIoAndTheLaser.TheWelderEndsOffHoweverTheRunEnds/Range3Of8); run
// by hand, the program runs every range, one after the other. WELD_GENERATED_ONLY=<seed> runs that one program;
// WELD_GENERATED_TIMELINE=1 adds the run's timeline (2: the script too);
// WELD_GENERATED_SHOW=<n> shows n failing programs (5 without it);
// WELD_GENERATED_ENDINGS=0 leaves the second run out.

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <program_runner.h>
#include <script_runtime.h>
#include <simulated_controller.h>
#include <unistd.h>

#include "controller_sim_testing/child_process.h"
#include "known_faults.h"
#include "pendant_run.h"
#include "program_generator.h"
#include "program_shape.h"
#include "run_ending.h"
#include "seed_range.h"
#include "stored_kinds.h"
#include "strike_values.h"
#include "support/wait_support.h"
#include "timeline_rules.h"
#include "welder_state.h"

using namespace generated_programs;
using controller_sim_testing::ChildProcess;

namespace {

// Sanitized, every run is several times slower: fewer programs then, as
// the sanitizers look for faults of memory, not for kinds of program.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kPrograms = 120;
constexpr std::uint64_t kDevicePrograms = 8;
constexpr std::uint64_t kPendantPrograms = 5;
#else
constexpr std::uint64_t kPrograms = 400;
constexpr std::uint64_t kDevicePrograms = 20;
constexpr std::uint64_t kPendantPrograms = 8;
#endif

// ctest runs each run's programs in ranges (SeedRange), side by side: at
// most eight, each of ten programs or more, so that each range alone still
// runs enough programs to prove something.
constexpr int rangesOf(std::uint64_t programs)
{
    return int(std::clamp<std::uint64_t>(programs / 10, 1, 8));
}

std::uint64_t setting(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Where every program starts: a posture of the arm from which the taught
// points below are all a short move away.
const std::vector<double> kHome{0, -0.3, 1.2, 0.1, 1.5, 0};

struct Tally
{
    int run = 0;
    int refused = 0;
    // Refused for a key stored as what its setting cannot take, or a taught
    // point's list left out.
    int refusedStored = 0;
    // Strikes whose values were judged: none, and the values were never
    // looked at.
    std::size_t strikesJudged = 0;
    std::string firstRefusal;
    std::map<std::string, int> knownByFault;
    std::map<std::string, std::uint64_t> seedOfFault;
    std::map<std::string, int> endings;
    std::vector<std::string> failures;
};

// A program built and checked, as it is run.
struct BuiltProgram
{
    std::string script;
    ProgramShape shape;
    std::vector<std::string> edits;
    std::string tree;
    // Stored for `pendant run`.
    std::string installationFile;
    std::string programFile;
};

// One play of a script on the controller and what it left behind.
struct Played
{
    nlohmann::json run;
    nlohmann::json events;
    std::vector<std::string> welderOn;
    // The direct driver's welder: the set-points of each of its strikes.
    std::vector<SetPoints> driverStrikes;
};

class GeneratedPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(scratch);
        trace = scratch + "/direct_driver.trace";
        std::string why;
        ASSERT_TRUE(controller.start(why)) << why;
    }
    void TearDown() override
    {
        if (agent)
            agent->stop();
        controller.stop();
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    // A point the arm reaches: joint angles within `spread` of home (or
    // close to `near`) and the pose the arm's kinematics give for them.
    Taught reachable(std::mt19937_64& rng, const Taught* near, double spread)
    {
        std::vector<double> joints = near ? near->joints : kHome;
        spread = near ? 0.01 : spread;
        std::uniform_real_distribution<double> step(-spread, spread);
        for (std::size_t i = 0; i < 5; ++i)
            joints[i] += step(rng) * (i == 0 ? 2.0 : 1.0);
        std::string why;
        controller.robot().setJoints(joints, why);
        return {controller.robot().tcpPose(), joints};
    }

    // weld_agent as the installation starts it; with `direct`, driving the
    // welder through the direct driver, whose calls it writes to a trace.
    void startAgent(bool direct)
    {
        directDriver = direct;
        ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
        if (!agent) {
            std::remove(trace.c_str());
            agent = std::make_unique<ChildProcess>(
                ChildProcess::Options{"weld_agent", {"30303"}, {{"POWERSOURCE_SIM_TRACE", trace}}, ""});
        }
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(call("isHostAccesible", true, std::chrono::seconds(20))) << agent->output();
        if (direct) {
            ASSERT_TRUE(call("setVendorName", 0, std::chrono::seconds(10), nlohmann::json::array({"AOTAI"})));
        }
    }

    // A call to weld_agent until it answers `expected`, or the time is up.
    static bool call(const std::string& method, const nlohmann::json& expected, std::chrono::seconds limit,
        const nlohmann::json& params = nlohmann::json::array())
    {
        httplib::Client client("127.0.0.1", 30303);
        client.set_connection_timeout(1);
        const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}};
        const auto until = std::chrono::steady_clock::now() + limit;
        do {
            const auto response = client.Post("/jsonrpc", request.dump(), "application/json");
            if (response && response->status == 200) {
                const auto answer = nlohmann::json::parse(response->body, nullptr, false);
                if (answer.is_object() && answer.value("result", nlohmann::json()) == expected)
                    return true;
            }
            QThread::msleep(100);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    // What the direct driver's welder still does, by its trace. A welder
    // whose weld_agent was killed is judged once it has missed the robot's
    // heartbeat long enough to act on it.
    std::vector<std::string> directDriverOn(long long at = WeldingMachine::clockMs()) const
    {
        if (!directDriver)
            return {};
        if (agentGoneAtMs)
            at = std::max(at, agentGoneAtMs + WeldingMachine::kRobotReadyTimeoutMs + 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0LL, at - WeldingMachine::clockMs())));
        return DirectDriverTrace::leftOn(trace, at);
    }

    // The arm at home and the set-points at 0, so that a strike with none
    // given shows as one; the run held at the ending's moment, if any.
    void prepareRun(const RunEnding* ending)
    {
        agentGoneAtMs = 0;
        std::string why;
        controller.robot().setJoints(kHome, why);
        for (int port = 0; port < controller_sim::SimulatedRobot::kStandardAnalog; ++port)
            controller.robot().setAnalog(controller_sim::SimulatedRobot::AnalogBank::StandardOutput, port, 0.0);
        const nlohmann::json hold{{"hold_at", ending ? nlohmann::json(ending->at) : nlohmann::json()}};
        EXPECT_TRUE(controller.runtime().setOptions(hold, why)) << why;
    }

    // Plays the script from the home posture; with an ending, holds the run
    // at its moment and ends it that way.
    Played play(const std::string& script, const RunEnding* ending, std::uint64_t seed)
    {
        Played played;
        prepareRun(ending);
        const std::streamoff traceFrom = directDriver ? DirectDriverTrace::end(trace) : 0;
        auto& runtime = controller.runtime();
        std::string why;
        std::string compileError;
        EXPECT_TRUE(runtime.load(script, why, compileError)) << why;
        EXPECT_TRUE(runtime.play(why)) << why;
        if (ending)
            interrupt(*ending, [this](bool kill) { kill ? agent->kill() : void(agent->stop()); });
        // A run that does not end is stopped and reported like any other
        // broken rule, with what it did until then. A run whose weld_agent
        // was ended may wait for its calls' time-outs: on a loaded machine
        // with the sanitizers that takes many times its usual wall time.
        const bool ended = runtime.waitUntilIdle(test_support::kRunEndWait);
        if (!ended) {
            runtime.stop();
            EXPECT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(20))) << "seed " << seed;
        }
        played.run = runtime.status();
        if (!ended)
            played.run["state"] = "still running after " + std::to_string(test_support::kRunEndWait.count()) + " s";
        played.events = runtime.timeline().events();
        played.welderOn = WelderState::leftOn(controller, script, directDriverOn());
        if (directDriver)
            played.driverStrikes = DirectDriverTrace::strikes(trace, traceFrom);
        return played;
    }

    // Runs the stored program with `pendant run`, the direct driver's
    // welder behind its weld_agent; with an ending, holds the run at its
    // moment and ends it that way. The welder is judged as the run ended,
    // before the pendant ends its weld_agent (which switches it off again).
    Played playThroughPendant(const BuiltProgram& built, const RunEnding* ending, std::uint64_t seed)
    {
        Played played;
        prepareRun(ending);
        const std::streamoff traceFrom = DirectDriverTrace::end(trace);
        auto& runtime = controller.runtime();
        // A run of nothing, so that the end of the pendant's run is told
        // from that of the run before it.
        std::string why;
        std::string compileError;
        EXPECT_TRUE(runtime.load("", why, compileError)) << why;
        PendantRun pendant(scratch, built.installationFile, built.programFile, trace);
        if (!pendant.start(&why)) {
            ADD_FAILURE() << "seed " << seed << ": " << why;
            return played;
        }
        // The pendant loads and plays the program once its weld_agent
        // answers; a run that does not end is stopped and reported.
        const auto until = std::chrono::steady_clock::now() + test_support::kRunEndWait;
        const auto state = [&runtime] { return runtime.status().value("state", std::string()); };
        while (state() == "loaded" && pendant.running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (ending)
            interrupt(*ending, [&pendant](bool kill) { pendant.endWeldAgent(kill); });
        long long endedAtMs = 0;
        while (!endedAtMs && pendant.running() && std::chrono::steady_clock::now() < until) {
            if (ProgramRunner::ended(runtime.status()))
                endedAtMs = WeldingMachine::clockMs();
            else if (state() == "loaded")
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            else
                runtime.waitUntilIdle(std::chrono::milliseconds(200));
        }
        if (!endedAtMs && state() != "loaded") {
            runtime.stop();
            runtime.waitUntilIdle(std::chrono::seconds(20));
        }
        played.welderOn = WelderState::leftOn(controller, built.script, directDriverOn(endedAtMs));
        EXPECT_TRUE(pendant.waitForEnd(std::chrono::seconds(60))) << "seed " << seed << ": " << pendant.output();
        played.run = runtime.status();
        if (!endedAtMs)
            played.run["state"] = "not run: " + pendant.output().substr(0, 2000);
        played.events = runtime.timeline().events();
        played.driverStrikes = DirectDriverTrace::strikes(trace, traceFrom);
        return played;
    }

    // Ends the run held at the ending's moment; `endAgent` ends the
    // weld_agent the run calls, abruptly when told to kill it.
    void interrupt(const RunEnding& ending, const std::function<void(bool kill)>& endAgent)
    {
        auto& runtime = controller.runtime();
        // A moment past the run's end: the run ended by itself. Sanitized
        // on a loaded machine, a run through weld_agent takes many times its
        // usual wall time to get there.
        if (!runtime.waitUntilHeld(test_support::kRunEndWait))
            return;
        std::string why;
        switch (ending.kind) {
        case RunEnding::Kind::Stop:
            runtime.stop();
            break;
        case RunEnding::Kind::PauseAndPlay: {
            runtime.pause();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (
                runtime.status().value("state", std::string()) == "running" && std::chrono::steady_clock::now() < until)
                QThread::msleep(5);
            runtime.play(why);
            break;
        }
        case RunEnding::Kind::AgentEnded:
        case RunEnding::Kind::AgentKilled:
            endAgent(ending.kind == RunEnding::Kind::AgentKilled);
            agentGoneAtMs = WeldingMachine::clockMs();
            runtime.release();
            break;
        }
    }

    // After a program that left the welder on (reported already), the next
    // one starts with it off.
    void switchWelderOff(const std::string& script)
    {
        using Bank = controller_sim::SimulatedRobot::Bank;
        const auto wiring = controller_sim::ScriptWelder::Wiring::of(script);
        for (const int port : {wiring.arcOutput, wiring.gasOutput, wiring.laserOutput.value_or(wiring.arcOutput)})
            controller.robot().setDigital(Bank::StandardDigitalOutput, port, false);
        for (const char* coil : {"STARTWELDING", "GASDETECTION"})
            controller.modbus().setOutputSignal(coil, 0);
        if (directDriver) {
            call("setWeldingStatus", 0, std::chrono::seconds(5), {2});
            call("setGasStatus", 0, std::chrono::seconds(5), {2});
        }
    }

    // The rules one play broke that the known-faults table does not hold.
    std::vector<Violation> brokenRules(const Played& played, const ProgramShape& shape, WelderForm form,
        const RunExpectation& expected, std::uint64_t seed, Tally& tally)
    {
        // One program asked for by its seed shows every rule it breaks.
        const bool asked = setting("WELD_GENERATED_ONLY", 0) == seed;
        std::vector<Violation> unknown;
        auto violations = TimelineRules::check(played.run, played.events, shape, expected);
        const SetPointScale scale = form == WelderForm::Io ? SetPointScale::atsen350Analog() : SetPointScale{};
        const auto given = StrikeValueRule::givenAtStrikes(played.events, shape);
        if (!shape.dryRun)
            tally.strikesJudged += std::min(given.size(), shape.strikeValues.size());
        for (auto& violation : StrikeValueRule::check(given, shape, scale))
            violations.push_back(violation);
        if (form == WelderForm::DirectDriver)
            for (auto& violation :
                StrikeValueRule::checkDriver(StrikeValueRule::givenAtEveryArcOn(played.events), played.driverStrikes))
                violations.push_back(violation);
        if (!played.welderOn.empty()) {
            std::string on;
            for (const auto& what : played.welderOn)
                on += (on.empty() ? "" : ", ") + what;
            violations.push_back({TimelineRules::kWelderOff, "the welder is left on after the run: " + on});
        }
        for (const auto& violation : violations) {
            const KnownFault* fault = knownFaultOf(violation, shape, form);
            if (fault && asked)
                unknown.push_back({violation.rule, violation.detail + " [known: " + fault->what + "]"});
            else if (fault) {
                const std::string key = std::string(fault->rule) + " / " + fault->tag;
                if (tally.knownByFault[key]++ == 0)
                    tally.seedOfFault[key] = seed;
            } else {
                unknown.push_back(violation);
            }
        }
        return unknown;
    }

    static std::string scriptOrRefusal(GeneratedProgramHost& host)
    {
        try {
            return host.host.generateScript();
        } catch (const std::exception& refusal) {
            return std::string("refused: ") + refusal.what();
        }
    }

    // Stores some of the program's keys otherwise than the program wrote
    // them, as a file written elsewhere may hold them: those that hold their
    // values exactly, and keys no script line reads whatever they hold, must
    // leave the script as it was; in one program of four up to three keys
    // are left out, and the script must be that of their defaults stored (or
    // the program refused, naming a taught point's list that is missing); in
    // one program of eight a key the script reads holds a value no setting
    // of its kind reads, a feature or a TCP, or a value outside its range,
    // and the program must be refused naming the node and the key (through
    // `pendant run` too, with `files`), nothing run. False for a program
    // that is refused.
    bool storeOtherKinds(
        GeneratedProgramHost& host, std::uint64_t seed, bool files, std::vector<std::string>& edits, Tally& tally)
    {
        const auto fail = [&](const std::string& what) {
            std::string report = "program seed " + std::to_string(seed) + ": " + what + "\n  edits:\n";
            for (const auto& edit : edits)
                report += "    " + edit + "\n";
            tally.failures.push_back(report + "  tree:\n" + indented(ProgramShape::dump(host.programRoot()), "    "));
        };
        std::mt19937_64 rng(seed ^ 0x6b696e6473ULL);
        std::string asStored = scriptOrRefusal(host);
        StoredKinds::storeExactly(host.programRoot(), rng, edits);
        if (const std::string read = scriptOrRefusal(host); read != asStored)
            fail("values stored as other kinds that hold them exactly changed the script:\n" + read.substr(0, 2000));
        if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
            StoredKinds::storeUnread(host.programRoot(), rng, edits);
            if (const std::string read = scriptOrRefusal(host); read != asStored)
                fail("keys no script line reads changed the script:\n" + read.substr(0, 2000));
        }
        if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
            std::string withDefaults;
            const auto left = StoredKinds::leaveOut(
                host.programRoot(), rng, edits, [&host] { return scriptOrRefusal(host); }, withDefaults);
            asStored = scriptOrRefusal(host);
            if (const std::string wrong = StoredKinds::notAsTheirDefaults(left, asStored, withDefaults); !wrong.empty())
                fail(wrong);
            if (asStored.rfind("refused: ", 0) == 0) {
                ++tally.refusedStored;
                return false;
            }
        }
        if (std::uniform_int_distribution<int>(0, 7)(rng) != 0)
            return true;
        const auto refused = StoredKinds::storeRefused(host.programRoot(), rng, edits);
        if (!refused)
            return true;
        ++tally.refusedStored;
        const std::string named = refused->node + ": key '" + refused->key + "' holds ";
        std::string told;
        try {
            ProgramRunner::prepare(host.host);
        } catch (const std::exception& refusal) {
            told = refusal.what();
        }
        if (told.rfind("the program cannot run: ", 0) != 0 || told.find(named) == std::string::npos)
            fail("a value the key's setting cannot take was not refused naming \"" + named + "\": " + told);
        if (files) {
            const std::string installation = scratch + "/installation_" + std::to_string(seed) + ".json";
            const std::string program = scratch + "/program_" + std::to_string(seed) + ".json";
            host.host.saveInstallation(installation);
            host.host.saveProgram(program);
            std::string why;
            std::string compileError;
            controller.runtime().load("", why, compileError);
            PendantRun pendant(scratch, installation, program, trace);
            const bool ended = pendant.start(&why) && pendant.waitForEnd(std::chrono::seconds(60));
            const std::string state = controller.runtime().status().value("state", std::string());
            if (!ended || state != "loaded" || pendant.output().find(named) == std::string::npos)
                fail("pendant run did not refuse a value the key's setting cannot take (" + state
                    + "): " + pendant.output().substr(0, 2000));
        }
        return false;
    }

    // Builds program `seed` as a user would; false when the pendant would
    // refuse it for undefined nodes or a value it cannot read (counted in
    // `tally`). With `files`, the installation and the program are stored
    // there for `pendant run`.
    bool build(std::uint64_t seed, WelderForm form, Tally& tally, bool files, BuiltProgram& built)
    {
        GeneratedProgramHost host;
        // Through weld_agent every cycle of the arc-detection thread is a
        // request: short seams keep those runs within CI's time.
        const double spread = form == WelderForm::Device || form == WelderForm::DirectDriver ? 0.06 : 0.12;
        ProgramGenerator generator(host, seed, form,
            [this, spread](std::mt19937_64& rng, const Taught* near) { return reachable(rng, near, spread); });
        generator.build();
        QCoreApplication::processEvents();
        std::vector<std::string> edits = generator.edits();
        if (!storeOtherKinds(host, seed, files, edits, tally))
            return false;

        const auto undefined = ProgramRunner::undefinedNodes(host.host);
        if (!undefined.empty()) {
            // The pendant refuses it, naming these nodes.
            if (tally.refused++ == 0)
                tally.firstRefusal = "seed " + std::to_string(seed) + ": " + undefined.front();
            return false;
        }
        built.script = host.host.generateScript();
        built.shape = ProgramShape::of(host.programRoot(), *host.install());
        built.edits = edits;
        built.tree = ProgramShape::dump(host.programRoot());
        if (files) {
            built.shape.tags.insert(ProgramShape::kThroughPendantRun);
            built.installationFile = scratch + "/installation_" + std::to_string(seed) + ".json";
            built.programFile = scratch + "/program_" + std::to_string(seed) + ".json";
            host.host.saveInstallation(built.installationFile);
            host.host.saveProgram(built.programFile);
        }
        return true;
    }

    // Builds, runs and checks program `seed`, then runs it again ended
    // another way; what it found goes to `tally`. Through the pendant, each
    // run is a `pendant run` of the stored program.
    void runProgram(std::uint64_t seed, WelderForm form, Tally& tally, bool throughPendant = false)
    {
        BuiltProgram built;
        if (!build(seed, form, tally, throughPendant, built))
            return;
        ++tally.run;
        const std::string& script = built.script;
        const ProgramShape& shape = built.shape;
        const auto playOnce = [&](const RunEnding* ending) {
            return throughPendant ? playThroughPendant(built, ending, seed) : play(script, ending, seed);
        };

        Played played = playOnce(nullptr);
        if (HasFatalFailure())
            return;
        std::vector<Violation> unknown = brokenRules(played, shape, form, {}, seed, tally);
        std::string ended = "unbroken";
        if (!played.welderOn.empty())
            switchWelderOff(script);
        if (setting("WELD_GENERATED_ENDINGS", 1) != 0) {
            std::mt19937_64 rng(seed ^ 0x656e64696e67ULL);
            const RunEnding ending = RunEnding::choose(rng, form, played.events);
            ended = ending.describe();
            ++tally.endings[ended.substr(0, ended.find(" at t="))];
            played = playOnce(&ending);
            if (HasFatalFailure())
                return;
            for (auto& violation : brokenRules(played, shape, form, ending.expectation(), seed, tally))
                unknown.push_back({violation.rule, violation.detail + " (run " + ended + ")"});
            if (!played.welderOn.empty())
                switchWelderOff(script);
            // The pendant starts a weld_agent of its own for each run; a run
            // that ended by itself before the ending's moment left its
            // weld_agent running.
            if (ending.endsWeldAgent() && !throughPendant && !(agent && agent->running())) {
                startAgent(directDriver);
                if (HasFatalFailure())
                    return;
            }
        }
        if (unknown.empty())
            return;
        std::ostringstream report;
        report << "program seed " << seed << " (" << nameOf(form) << " form" << (throughPendant ? ", pendant run" : "")
               << "; then " << ended << ")\n";
        for (const auto& violation : unknown)
            report << "  broken: " << violation.rule << ": " << violation.detail << "\n";
        report << "  shape:";
        for (const auto& tag : shape.tags)
            report << " [" << tag << "]";
        report << "\n  edits:\n";
        for (const auto& edit : built.edits)
            report << "    " << edit << "\n";
        report << "  tree:\n" << indented(built.tree, "    ");
        if (const auto detail = setting("WELD_GENERATED_TIMELINE", 0)) {
            if (detail > 1)
                report << "  script:\n" << indented(script, "    ");
            report << "  timeline (of the last run):\n";
            for (const auto& event : played.events)
                if (event.value("kind", std::string()) != "sleep")
                    report << "    " << event.value("t", 0.0) << " [" << event.value("line", 0) << "] "
                           << event.value("text", std::string()) << "\n";
        }
        tally.failures.push_back(report.str());
    }

    static std::string indented(const std::string& text, const std::string& by)
    {
        std::istringstream in(text);
        std::string out;
        for (std::string line; std::getline(in, line);)
            out += by + line + "\n";
        return out;
    }

    // Runs the programs of `range` of a run of `count` from `firstSeed`;
    // program i of the run has the seed firstSeed + i and the welder form
    // forms[i % forms.size()], in whichever range it is run.
    void runPrograms(std::uint64_t firstSeed, int count, const std::vector<WelderForm>& forms, SeedRange range,
        bool throughPendant = false)
    {
        const std::uint64_t only = setting("WELD_GENERATED_ONLY", 0);
        const std::uint64_t programs = std::uint64_t(count);
        std::uint64_t from = range.begin(programs);
        std::uint64_t to = range.end(programs);
        if (only) {
            // The one program asked for, in the one range that holds it.
            if (only < firstSeed || !range.holds(only - firstSeed, programs))
                return;
            from = only - firstSeed;
            to = from + 1;
        }
        // A run of fewer programs than ranges (by hand) leaves some empty.
        if (from == to)
            return;
        Tally tally;
        for (std::uint64_t i = from; i < to; ++i) {
            runProgram(firstSeed + i, forms[std::size_t(i % forms.size())], tally, throughPendant);
            if (HasFatalFailure())
                return;
        }
        std::ostringstream summary;
        summary << "programs " << from << " to " << to - 1 << " of " << count << " (seeds " << firstSeed + from
                << " to " << firstSeed + to - 1 << "): " << tally.run << " programs run, " << tally.refused
                << " refused for undefined nodes" << (tally.refused ? " (first: " + tally.firstRefusal + ")" : "")
                << ", " << tally.refusedStored << " for a stored value its setting cannot take"
                << ", " << tally.failures.size() << " broke a rule; the values of " << tally.strikesJudged
                << " strikes judged\n";
        for (const auto& [ending, programs] : tally.endings)
            summary << "  run again and " << ending << ": " << programs << " programs\n";
        for (const auto& [fault, programs] : tally.knownByFault)
            summary << "  known fault, " << programs << " programs (first seed " << tally.seedOfFault[fault]
                    << "): " << fault << "\n";
        for (const auto& fault : knownFaults()) {
            const std::string key = std::string(fault.rule) + " / " + fault.tag;
            // A fault of every form is looked for where the programs are many.
            const bool applies
                = (fault.form ? std::find(forms.begin(), forms.end(), *fault.form) != forms.end() : count >= 200)
                && throughPendant == (std::string(fault.tag) == ProgramShape::kThroughPendantRun);
            if (applies && !only && tally.knownByFault.count(key) == 0)
                summary << "  known fault no program of these showed (mended? if no range shows it, drop it from "
                           "the table): "
                        << key << " (" << fault.what << ")\n";
        }
        std::cout << summary.str();
        if (!only) {
            EXPECT_GE(tally.run, int(to - from) / 3) << "too few programs ran to prove anything\n" << summary.str();
            EXPECT_GT(tally.strikesJudged, 0u) << "no strike's values were judged\n" << summary.str();
        }
        std::string failures;
        const std::size_t shown = setting("WELD_GENERATED_SHOW", 5);
        for (std::size_t i = 0; i < tally.failures.size() && i < shown; ++i)
            failures += tally.failures[i];
        EXPECT_TRUE(tally.failures.empty()) << summary.str() << failures;
    }

    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    std::unique_ptr<ChildProcess> agent;
    bool directDriver = false;
    std::string trace;
    long long agentGoneAtMs = 0;
    // The stored programs and the direct driver's trace: ctest runs each
    // test of this file in a process of its own, side by side.
    const std::string scratch = ::testing::TempDir() + "generated_programs_" + std::to_string(::getpid());
};

// A test of each range of a run's programs (see rangesOf).
class GeneratedProgramRange : public GeneratedPrograms, public ::testing::WithParamInterface<SeedRange>
{ };
using ThroughTheIoAndTheLaser = GeneratedProgramRange;
using ThroughWeldAgent = GeneratedProgramRange;
using ThroughTheDirectDriver = GeneratedProgramRange;
using ThroughPendantRun = GeneratedProgramRange;

} // namespace

TEST_P(ThroughTheIoAndTheLaser, TheWelderEndsOffHoweverTheRunEnds)
{
    runPrograms(setting("WELD_GENERATED_SEED", 20261214), int(setting("WELD_GENERATED_COUNT", kPrograms)),
        {WelderForm::Io, WelderForm::Laser}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(GeneratedPrograms, ThroughTheIoAndTheLaser,
    ::testing::ValuesIn(SeedRange::all(rangesOf(kPrograms))), SeedRange::name);

// Through weld_agent every cycle of the arc-detection thread is a request:
// these programs take longer than the others, hence fewer of them.
TEST_P(ThroughWeldAgent, TheWelderEndsOffHoweverTheRunEnds)
{
    startAgent(false);
    const std::uint64_t seed = setting("WELD_GENERATED_SEED", 20261214) + 100000;
    runPrograms(seed, int(setting("WELD_GENERATED_DEVICE_COUNT", kDevicePrograms)), {WelderForm::Device}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(GeneratedPrograms, ThroughWeldAgent,
    ::testing::ValuesIn(SeedRange::all(rangesOf(kDevicePrograms))), SeedRange::name);

TEST_P(ThroughTheDirectDriver, TheWelderEndsOffHoweverTheRunEnds)
{
    startAgent(true);
    const std::uint64_t seed = setting("WELD_GENERATED_SEED", 20261214) + 200000;
    runPrograms(
        seed, int(setting("WELD_GENERATED_DEVICE_COUNT", kDevicePrograms)), {WelderForm::DirectDriver}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(GeneratedPrograms, ThroughTheDirectDriver,
    ::testing::ValuesIn(SeedRange::all(rangesOf(kDevicePrograms))), SeedRange::name);

// As a user runs a stored program without a window: each run a `pendant
// run` of its own, whose installation names the direct driver. Its
// welder, not the Modbus one, is struck, with the values in force, and is
// off after every ending.
TEST_P(ThroughPendantRun, TheDirectDriversWelderIsStruckAndEndsOff)
{
    directDriver = true;
    std::remove(trace.c_str());
    const std::uint64_t seed = setting("WELD_GENERATED_SEED", 20261214) + 300000;
    runPrograms(seed, int(setting("WELD_GENERATED_PENDANT_COUNT", kPendantPrograms)), {WelderForm::DirectDriver},
        GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(GeneratedPrograms, ThroughPendantRun,
    ::testing::ValuesIn(SeedRange::all(rangesOf(kPendantPrograms))), SeedRange::name);

// A stored process row the chosen welder cannot weld with (a saved
// installation edited by hand) is refused when the script is written,
// naming the node and the row: nothing moves, no arc is struck for a seam
// that would then die on its first move or weld at 0 A.
TEST_F(GeneratedPrograms, StoredRowsTheWelderCannotTakeAreRefusedBeforeAnythingMoves)
{
    struct BadRow
    {
        const char* what;
        const char* label;
        const char* value;
        std::vector<WelderForm> forms;
    };
    const std::vector<WelderForm> every{
        WelderForm::Io, WelderForm::Device, WelderForm::DirectDriver, WelderForm::Laser};
    const std::vector<WelderForm> arc{WelderForm::Io, WelderForm::Device, WelderForm::DirectDriver};
    const std::vector<WelderForm> device{WelderForm::Device, WelderForm::DirectDriver};
    const std::vector<BadRow> rows{
        {"speed 0", "craft_speed:", "0.000000", every},
        {"a negative speed", "craft_speed:", "-5.000000", every},
        {"a speed that is not a number", "craft_speed:", "nan", every},
        {"a current that is not a number", "craft_current:", "nan", arc},
        {"a voltage that is not a number", "craft_voltage:", "inf", arc},
        {"53 V, more than weld_agent takes", "craft_voltage:", "53.000000", device},
        {"-5 V", "craft_voltage:", "-5.000000", device},
    };
    std::uint64_t seed = 31000;
    for (const auto& bad : rows) {
        for (const WelderForm form : bad.forms) {
            SCOPED_TRACE(std::string(bad.what) + " in the " + nameOf(form) + " form");
            GeneratedProgramHost host;
            ProgramGenerator generator(host, ++seed, form,
                [this](std::mt19937_64& rng, const Taught* near) { return reachable(rng, near, 0.06); });
            generator.buildOneSeam();
            host.setStoredRowValue(1, bad.label, bad.value);
            QCoreApplication::processEvents();
            try {
                const std::string script = host.host.generateScript();
                ADD_FAILURE() << "the script was written:\n" << script;
            } catch (const std::exception& refusal) {
                const std::string why = refusal.what();
                EXPECT_NE(why.find("row 1"), std::string::npos) << why;
            }
        }
    }
}
