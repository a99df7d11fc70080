// Programs a user can build, generated from a seed over every node type and
// the usual edits, in the four welder forms, run on the controller's script
// runtime (in process; the device forms through a real weld_agent). Every
// run keeps the rules of TimelineRules: it ends normally or is refused for a
// named undefined node, leaves arc, gas and laser off before the runtime's
// own switch-off, never travels with the arc on, and strikes once per seam
// group, spot and bead.
//
// CI runs a fixed seed. To try others by hand:
//   WELD_GENERATED_SEED=12345 WELD_GENERATED_COUNT=2000 WELD_GENERATED_DEVICE_COUNT=200
//   build/tests/weld_generated_programs_test_generated_programs_sim
// (inside `unshare -n`, loopback up). WELD_GENERATED_COUNT programs go
// through the I/O and the laser, WELD_GENERATED_DEVICE_COUNT through
// weld_agent and as many through the direct driver. Program i of a run has
// the seed WELD_GENERATED_SEED + i (+ 100000 through weld_agent, + 200000
// through the direct driver); a failure prints that seed, the edits that
// built the program and its tree. WELD_GENERATED_ONLY=<seed> runs that one program;
// WELD_GENERATED_TIMELINE=1 adds the run's timeline (2: the script too);
// WELD_GENERATED_SHOW=<n> shows n failing programs (5 without it).

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <httplib.h>
#include <program_runner.h>
#include <script_runtime.h>
#include <simulated_controller.h>

#include "controller_sim_testing/child_process.h"
#include "known_faults.h"
#include "program_generator.h"
#include "program_shape.h"
#include "timeline_rules.h"

using namespace generated_programs;
using controller_sim_testing::ChildProcess;

namespace {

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
    std::string firstRefusal;
    std::map<std::string, int> knownByFault;
    std::map<std::string, std::uint64_t> seedOfFault;
    std::vector<std::string> failures;
};

class GeneratedPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(controller.start(why)) << why;
    }
    void TearDown() override
    {
        if (agent)
            agent->stop();
        controller.stop();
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

    void startAgent()
    {
        ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
        agent = std::make_unique<ChildProcess>(ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(call("isHostAccesible", true, std::chrono::seconds(20))) << agent->output();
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

    // Builds, runs and checks program `seed`; what it found goes to `tally`.
    void runProgram(std::uint64_t seed, WelderForm form, Tally& tally)
    {
        GeneratedProgramHost host;
        // Through weld_agent every cycle of the arc-detection thread is a
        // request: short seams keep those runs within CI's time.
        const double spread = form == WelderForm::Device || form == WelderForm::DirectDriver ? 0.06 : 0.12;
        ProgramGenerator generator(host, seed, form,
            [this, spread](std::mt19937_64& rng, const Taught* near) { return reachable(rng, near, spread); });
        generator.build();
        QCoreApplication::processEvents();

        const auto undefined = ProgramRunner::undefinedNodes(host.host);
        if (!undefined.empty()) {
            // The pendant refuses it, naming these nodes.
            if (tally.refused++ == 0)
                tally.firstRefusal = "seed " + std::to_string(seed) + ": " + undefined.front();
            return;
        }
        const std::string script = host.host.generateScript();
        std::string why;
        controller.robot().setJoints(kHome, why);
        auto& runtime = controller.runtime();
        std::string compileError;
        ASSERT_TRUE(runtime.load(script, why, compileError)) << why;
        ASSERT_TRUE(runtime.play(why)) << why;
        // A run that does not end is stopped and reported like any other
        // broken rule, with what it did until then.
        const bool ended = runtime.waitUntilIdle(std::chrono::seconds(60));
        if (!ended) {
            runtime.stop();
            ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(20))) << "seed " << seed;
        }
        ++tally.run;
        nlohmann::json run = runtime.status();
        if (!ended)
            run["state"] = "still running after 60 s";
        const nlohmann::json events = runtime.timeline().events();
        const ProgramShape shape = ProgramShape::of(host.programRoot(), *host.install());

        // One program asked for by its seed shows every rule it breaks.
        const bool asked = setting("WELD_GENERATED_ONLY", 0) == seed;
        std::vector<Violation> unknown;
        for (const auto& violation : TimelineRules::check(run, events, shape)) {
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
        if (unknown.empty())
            return;
        std::ostringstream report;
        report << "program seed " << seed << " (" << nameOf(form) << " form)\n";
        for (const auto& violation : unknown)
            report << "  broken: " << violation.rule << ": " << violation.detail << "\n";
        report << "  shape:";
        for (const auto& tag : shape.tags)
            report << " [" << tag << "]";
        report << "\n  edits:\n";
        for (const auto& edit : generator.edits())
            report << "    " << edit << "\n";
        report << "  tree:\n" << indented(ProgramShape::dump(host.programRoot()), "    ");
        if (const auto detail = setting("WELD_GENERATED_TIMELINE", 0)) {
            if (detail > 1)
                report << "  script:\n" << indented(script, "    ");
            report << "  timeline:\n";
            for (const auto& event : events)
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

    void runPrograms(std::uint64_t firstSeed, int count, const std::vector<WelderForm>& forms)
    {
        const std::uint64_t only = setting("WELD_GENERATED_ONLY", 0);
        Tally tally;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t seed = only ? only : firstSeed + std::uint64_t(i);
            if (only && (seed < firstSeed || i > 0))
                break;
            runProgram(seed, forms[std::size_t(seed - firstSeed) % forms.size()], tally);
            if (HasFatalFailure())
                return;
        }
        std::ostringstream summary;
        summary << tally.run << " programs run, " << tally.refused << " refused for undefined nodes"
                << (tally.refused ? " (first: " + tally.firstRefusal + ")" : "") << ", " << tally.failures.size()
                << " broke a rule\n";
        for (const auto& [fault, programs] : tally.knownByFault)
            summary << "  known fault, " << programs << " programs (first seed " << tally.seedOfFault[fault]
                    << "): " << fault << "\n";
        for (const auto& fault : knownFaults()) {
            const std::string key = std::string(fault.rule) + " / " + fault.tag;
            // A fault of every form is looked for where the programs are many.
            const bool applies
                = fault.form ? std::find(forms.begin(), forms.end(), *fault.form) != forms.end() : count >= 200;
            if (applies && !only && tally.knownByFault.count(key) == 0)
                summary << "  known fault no program showed (mended? then drop it from the table): " << key << " ("
                        << fault.what << ")\n";
        }
        std::cout << summary.str();
        if (!only) {
            EXPECT_GE(tally.run, count / 3) << "too few programs ran to prove anything\n" << summary.str();
        }
        std::string failures;
        const std::size_t shown = setting("WELD_GENERATED_SHOW", 5);
        for (std::size_t i = 0; i < tally.failures.size() && i < shown; ++i)
            failures += tally.failures[i];
        EXPECT_TRUE(tally.failures.empty()) << summary.str() << failures;
    }

    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    std::unique_ptr<ChildProcess> agent;
};

} // namespace

TEST_F(GeneratedPrograms, ThroughTheIoAndTheLaserTheArcEndsWithItsSeam)
{
    runPrograms(setting("WELD_GENERATED_SEED", 20261214), int(setting("WELD_GENERATED_COUNT", 400)),
        {WelderForm::Io, WelderForm::Laser});
}

// Through weld_agent every cycle of the arc-detection thread is a request:
// these programs take longer than the others, hence fewer of them.
TEST_F(GeneratedPrograms, ThroughWeldAgentTheArcEndsWithItsSeam)
{
    startAgent();
    const std::uint64_t seed = setting("WELD_GENERATED_SEED", 20261214) + 100000;
    runPrograms(seed, int(setting("WELD_GENERATED_DEVICE_COUNT", 15)), {WelderForm::Device});
}

TEST_F(GeneratedPrograms, ThroughTheDirectDriverTheArcEndsWithItsSeam)
{
    startAgent();
    ASSERT_TRUE(call("setVendorName", 0, std::chrono::seconds(10), nlohmann::json::array({"AOTAI"})));
    const std::uint64_t seed = setting("WELD_GENERATED_SEED", 20261214) + 200000;
    runPrograms(seed, int(setting("WELD_GENERATED_DEVICE_COUNT", 15)), {WelderForm::DirectDriver});
}
