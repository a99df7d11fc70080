// `pendant run` ended by a signal beside a controller that answers slowly.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "device_service_wait.h"
#include "pendant_process_support.h"
#include "weld_agent/agent_test_support.h"

namespace {

using namespace pendant_test;

// The Modbus welder of the examples' installation.
constexpr const char* kWelder = "192.168.0.2,502";

// The latest simulated time the run's timeline has reached.
double timelineReached(controller_sim_testing::ControllerSimProcess& sim)
{
    double latest = 0;
    for (const auto& event : sim.admin().call("getTimeline", {0}))
        latest = std::max(latest, event.value("t", 0.0));
    return latest;
}

// A controller holds only so many sessions. Beside one that answers in 1.2 s
// a request, a signal comes while the installation logs in, or while the
// weld_agent it started connects, logs in or makes its first pass: whatever
// was logged in, the installation and weld_agent (however far its login
// has come) log out before the pendant has ended, weld_agent within the
// grace the plug-in gives it before it kills it. Before, weld_agent was
// killed 2 s after the signal, still waiting for its login or switching
// the welder off, and its session stayed open.
TEST(PendantRunBesideASlowController, ASignalAtAnyMomentLeavesNoSessionOpen)
{
    struct Moment
    {
        const char* what;
        bool afterWeldAgentStarted; // else after the pendant started
        int afterMs;
    };
    const Moment moments[] = {
        {"the installation logging in", false, 1500},
        {"weld_agent connecting", true, 500},
        {"weld_agent logging in", true, 1500},
        {"weld_agent making its first pass", true, 3000},
    };
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    sim.admin().setResponseDelay(1200);
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const auto sessions = [&] { return sim.admin().state()["sessions"]; };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        QProcess process;
        startPendant(process, scratch.path(),
            {QStringLiteral("run"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json"),
                QStringLiteral("--program"), examplePath("seam_welding_program.json")});
        ASSERT_TRUE(process.waitForStarted());
        if (m.afterWeldAgentStarted) {
            ASSERT_TRUE(pollFor(
                [&] { return !childrenNamed(process.processId(), QStringLiteral("weld_agent")).isEmpty(); }, 60000))
                << "the pendant started no weld_agent";
        }
        QThread::msleep(static_cast<unsigned long>(m.afterMs));
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(60000)) << "the pendant did not end";
        // The last logouts are on their way: the controller takes each
        // 1.2 s after it came.
        EXPECT_TRUE(pollFor([&] { return sessions()["active"] == 0; }, 10000))
            << sessions().dump() << "\n"
            << QString::fromUtf8(process.readAllStandardError()).toStdString();
    }
    sim.admin().setResponseDelay(0);
    sim.stop();
}

// The seam example's run through weld_agent, slowed down once it has
// struck its arc: from then on the controller answers every request in the
// time a test gives.
class ASeamBesideASlowedController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        ASSERT_TRUE(scratch.isValid());
        QString said;
        const QList<qint64> agents = startPendantUntil(
            pendant, scratch.path(),
            {QStringLiteral("run"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json"),
                QStringLiteral("--program"), examplePath("seam_welding_program.json")},
            [&] { return sim.admin().call("getRun")["state"] == "running" && coilOn(sim.admin().modbus(), kArcCoil); },
            60000, &said);
        ASSERT_FALSE(agents.isEmpty()) << "the program never struck the arc: " << said.toStdString();
    }
    void TearDown() override { sim.admin().setResponseDelay(0); }

    void slowDown(int delayMs)
    {
        sim.admin().setResponseDelay(delayMs);
        slowedAt = reached();
    }

    double reached() { return timelineReached(sim); }

    bool welderOff()
    {
        const nlohmann::json modbus = sim.admin().modbus();
        return !coilOn(modbus, kArcCoil) && !coilOn(modbus, kGasCoil) && !coilOn(modbus, kWireCoil);
    }

    // Every session logged out: the last logouts may be answered a request
    // time after the pendant has ended.
    bool noSessionLeft()
    {
        return pollFor([&] { return sim.admin().state()["sessions"]["active"] == 0; }, 10000);
    }

    controller_sim_testing::ControllerSimProcess sim;
    QTemporaryDir scratch;
    QProcess pendant;
    // The simulated time the run had reached when the controller slowed.
    double slowedAt = 0;
};

// Beside a controller slower than weld_agent's 5 s request time, weld_agent
// cannot tell whether the arc burns: the run ends as when the arc went
// out, arc, gas and wire off within the bound the README states, naming the
// seam's node, exit code 1. Before, the run stood still with the arc on for
// minutes: each arc check cost weld_agent's time-out while the run's clock
// stood still, and the program never reached its next welder command.
TEST_F(ASeamBesideASlowedController, AnArcWeldAgentCannotReadEndsTheRunWithTheWelderOff)
{
    slowDown(6000);
    const auto slowed = std::chrono::steady_clock::now();
    EXPECT_TRUE(pollFor([&] { return welderOff(); }, 60000)) << "the welder is still on";
    const auto off = std::chrono::steady_clock::now();
    EXPECT_LT(off - slowed, std::chrono::seconds(15))
        << "the welder went off only " << std::chrono::duration<double>(off - slowed).count() << " s after";
    ASSERT_TRUE(pendant.waitForFinished(90000));
    const QString err = QString::fromUtf8(pendant.readAllStandardError());
    EXPECT_EQ(pendant.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral(
        "the program ended: error: weld_agent cannot tell whether the arc burns: it answered getArcSuccessful() with "
        "-1 (it did not reach the controller) (line ")))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral(", Weldstart_0) after"))) << err.toStdString();
    EXPECT_TRUE(welderOff());
}

// The controller stands still (SIGSTOP) for 13 s in the middle of the
// seam, longer than the pendant waits for an answer (10 s), and until the
// pendant has said so (on a busy machine its wait may begin late):
// `pendant run` goes on following the run, and once the controller answers
// again it ends as the run did there, with its reason, line and node: the
// arc check under way when the controller stopped, which weld_agent could
// not answer, ends it; without one under way the run goes on to its end.
// The welder is off either way. Before, the pendant ended 10 s into the
// standstill saying only that the controller did not answer getRun.
TEST_F(ASeamBesideASlowedController, ARunIsFollowedAcrossAControllerStandstillAndEndsAsItDid)
{
    // The pendant asks for the run's state and then for its timeline: the
    // standstill catches either question.
    const QRegularExpression followed(QStringLiteral(
        "pendant: the controller did not answer (getRun|getTimeline) within 10 s; the run is followed until the "
        "controller answers again\n"));
    QString err;
    const auto readErr = [&] { err += QString::fromUtf8(pendant.readAllStandardError()); };
    {
        agent_test::StoppedController standstill(sim.pid());
        EXPECT_FALSE(pendant.waitForFinished(13000)) << "the pendant ended while the controller stood still";
        readErr();
        // Its output comes in while it is waited for.
        EXPECT_TRUE(test_support::waitUntil(
            [&] {
                readErr();
                return err.contains(followed) || pendant.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(60), [&] { pendant.waitForFinished(50); }));
        EXPECT_EQ(pendant.state(), QProcess::Running) << "the pendant ended while the controller stood still";
    }
    ASSERT_TRUE(pendant.waitForFinished(120000)) << "the run was not followed to its end";
    readErr();
    const QString out = QString::fromUtf8(pendant.readAllStandardOutput());
    EXPECT_TRUE(err.contains(followed)) << err.toStdString();
    const nlohmann::json run = sim.admin().call("getRun");
    if (run["state"] == "finished") {
        EXPECT_EQ(pendant.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("pendant: the program finished after "))) << out.toStdString();
    } else {
        EXPECT_EQ(pendant.exitCode(), 1) << err.toStdString();
        EXPECT_EQ(run["state"], "error") << run.dump();
        // weld_agent could not reach the stopped controller in its time; or
        // the run's own call to weld_agent, going on after the standstill
        // (its arc check, or its look at the welder driven before a
        // command), found that weld_agent had closed its connection
        // meanwhile. The line named is the run's, or that of the seam
        // calling it.
        const QRegularExpression ending(
            QStringLiteral("pendant: the program ended: error: (weld_agent cannot tell whether the arc burns: it "
                           "answered getArcSuccessful\\(\\) with -1 \\(it did not reach the controller\\)"
                           "|(?:getArcSuccessful|getDrivenWelder): the device service at \\S+ does not answer \\(Write\\)) "
                           "\\(line (\\d+), Weldstart_0\\) after "));
        const QRegularExpressionMatch said = ending.match(err);
        ASSERT_TRUE(said.hasMatch()) << err.toStdString();
        nlohmann::json lines = run.value("stack", nlohmann::json::array());
        lines.push_back(run.value("line", 0));
        const int named = said.captured(2).toInt();
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), named) != lines.end())
            << "line " << named << " is none of the run's " << run.dump();
    }
    EXPECT_TRUE(welderOff());
    EXPECT_TRUE(noSessionLeft()) << sim.admin().state()["sessions"].dump();
}

// Beside a controller that answers within weld_agent's request time (1.2 s,
// or 3.5 s, more than half of it), every arc check still gets its answer:
// the run goes on with the arc on, its clock and the arm with it, and the
// welder goes off when the run is stopped. Before, the run's clock stood
// still for each check beside the first; beside the second every run ended
// within some 12 s, an arc check (two requests then) or a command having
// met a request of weld_agent's own loop under way.
TEST_F(ASeamBesideASlowedController, ARunWhoseArcChecksAreAnsweredSlowlyGoesOn)
{
    for (const int delayMs : {1200, 3500}) {
        SCOPED_TRACE("a controller answering in " + std::to_string(delayMs) + " ms");
        slowDown(delayMs);
        const auto slowed = std::chrono::steady_clock::now();
        EXPECT_TRUE(pollFor(
            [&] { return sim.admin().call("getRun")["state"] != "running" || reached() > slowedAt + 10.0; }, 90000))
            << "the run reached " << reached() << " s of simulated time from " << slowedAt << " s";
        EXPECT_EQ(sim.admin().call("getRun")["state"], "running") << pendant.readAllStandardError().toStdString();
        // The arc burnt on all along.
        const auto arc = agent_test::coilWrites(sim.admin().modbus(), kWelder, kArcCoil);
        EXPECT_FALSE(agent_test::firstWrite(arc, false, slowed)) << "the arc went off while the run went on";
        slowedAt = reached();
    }
    ::kill(pid_t(pendant.processId()), SIGTERM);
    ASSERT_TRUE(pendant.waitForFinished(90000));
    EXPECT_TRUE(welderOff());
}

// A pause beside a controller slowed to 3.5 s a request mid-seam, within
// weld_agent's request time, pauses: the pause hook's off calls to
// weld_agent, each taking the controller's time, are waited for, and arc and
// gas are off while the run is paused; play strikes the arc again through
// the resume hook, the seam goes on, and the run to its end, the welder off
// then and exit code 0. Before, the hook's calls had the hook's 3 s in all, and the
// run ended "stopped: the pause hook failed: setWeldingStatus: the device
// service at http://127.0.0.1:30303/jsonrpc does not answer (Read)".
TEST_F(ASeamBesideASlowedController, APauseBesideItPausesWithTheWelderOffAndTheRunGoesOnToItsEnd)
{
    const auto runState = [&] { return sim.admin().call("getRun").value("state", std::string()); };
    ASSERT_TRUE(pollFor([&] { return arcInputRead(sim.admin().modbus()); }, 30000)) << runState();
    const int served = sim.admin().state()["sdk_requests"].get<int>();
    slowDown(3500);
    // weld_agent's requests are answered slowly by now.
    ASSERT_TRUE(pollFor([&] { return sim.admin().state()["sdk_requests"].get<int>() > served + 1; }, 20000));
    ASSERT_EQ(runState(), "running");
    sim.admin().call("pauseScript");
    ASSERT_TRUE(pollFor([&] { return runState() != "running"; }, 60000)) << "the pause was not taken";
    ASSERT_EQ(runState(), "paused") << sim.admin().call("getRun").dump();
    EXPECT_TRUE(welderOff()) << "the pause left the welder on";

    sim.admin().call("playScript");
    // The run says "paused" until its thread has taken the play, which on a
    // busy machine comes a while after the call.
    ASSERT_TRUE(pollFor(
        [&] {
            const std::string state = runState();
            return coilOn(sim.admin().modbus(), kArcCoil) || (state != "running" && state != "paused");
        },
        60000))
        << "the resume struck no arc";
    EXPECT_EQ(runState(), "running") << sim.admin().call("getRun").dump();
    // The seam goes on beside the slow controller; the rest of the program,
    // minutes of it beside 3.5 s, may go at the controller's usual pace.
    const double resumedAt = reached();
    EXPECT_TRUE(pollFor([&] { return runState() != "running" || reached() > resumedAt + 5.0; }, 60000));
    EXPECT_EQ(runState(), "running") << sim.admin().call("getRun").dump();
    sim.admin().setResponseDelay(0);
    ASSERT_TRUE(pendant.waitForFinished(120000)) << "the run did not end";
    const QString err = QString::fromUtf8(pendant.readAllStandardError());
    EXPECT_EQ(pendant.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(runState(), "finished") << sim.admin().call("getRun").dump();
    EXPECT_TRUE(QString::fromUtf8(pendant.readAllStandardOutput())
                    .contains(QStringLiteral("pendant: the program finished after ")));
    EXPECT_TRUE(welderOff());
}

// How slowly the controller answers, and whether every session is then
// ended (the logouts handed to the controller as the pendant ends are taken
// some requests later).
struct SlowAnswers
{
    int milliseconds;
    bool everySessionLoggedOut;
    // The run paused (its hook's offs taken) before the signal.
    bool paused = false;
    int signal = SIGTERM;
};

std::string nameOf(const SlowAnswers& answers)
{
    return (answers.paused ? "Paused" : "") + std::to_string(answers.milliseconds) + "ms";
}

void PrintTo(const SlowAnswers& answers, std::ostream* out)
{
    *out << nameOf(answers);
}

// `pendant run` ended by a signal in the middle of the seam beside a
// controller that answers slowly: the arc goes off at once through the
// program's stop hook, and the pendant ends within weld_agent's 12 s, as its
// README says, with the welder off: weld_agent's end, which switches the
// welder off itself first, goes beside the stopped run's. Before,
// weld_agent was asked to end only once the run had: beside 1.2 s the
// pendant took 14 to 16 s, beside 2.5 s about 19. A run paused beside a
// controller answering in 3.5 s (its pause hook's offs taken) and ended by
// Ctrl+C ends so too.
class ASignalToASeamBesideASlowedController : public ASeamBesideASlowedController,
                                              public ::testing::WithParamInterface<SlowAnswers>
{ };

TEST_P(ASignalToASeamBesideASlowedController, EndsThePendantWithin12sWithTheWelderOff)
{
    using Clock = std::chrono::steady_clock;
    const SlowAnswers& answers = GetParam();
    const auto runState = [&] { return sim.admin().call("getRun").value("state", std::string()); };
    if (answers.paused) {
        ASSERT_TRUE(pollFor([&] { return arcInputRead(sim.admin().modbus()); }, 30000)) << runState();
    }
    const int served = sim.admin().state()["sdk_requests"].get<int>();
    slowDown(answers.milliseconds);
    // weld_agent's requests are answered slowly by now.
    ASSERT_TRUE(pollFor([&] { return sim.admin().state()["sdk_requests"].get<int>() > served + 1; }, 20000));
    if (answers.paused) {
        sim.admin().call("pauseScript");
        ASSERT_TRUE(pollFor([&] { return runState() != "running"; }, 60000)) << "the pause was not taken";
        ASSERT_EQ(runState(), "paused") << sim.admin().call("getRun").dump();
    }
    const auto signalled = Clock::now();
    ::kill(pid_t(pendant.processId()), answers.signal);
    EXPECT_TRUE(pollFor([&] { return !coilOn(sim.admin().modbus(), kArcCoil); }, 2000)) << "the arc stayed on";
    ASSERT_TRUE(pendant.waitForFinished(60000)) << "the pendant did not end";
    const auto took = Clock::now() - signalled;
    EXPECT_LT(took, std::chrono::seconds(15))
        << "the pendant ended " << std::chrono::duration<double>(took).count() << " s after the signal";
    const QString err = QString::fromUtf8(pendant.readAllStandardError());
    EXPECT_EQ(pendant.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pendant.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("pendant: stopped by signal %1\n").arg(answers.signal)))
        << err.toStdString();
    EXPECT_TRUE(welderOff());
    if (answers.everySessionLoggedOut) {
        EXPECT_TRUE(noSessionLeft()) << sim.admin().state()["sessions"].dump();
    }
}

INSTANTIATE_TEST_SUITE_P(ControllerAnswerTimes, ASignalToASeamBesideASlowedController,
    ::testing::Values(SlowAnswers{1200, true}, SlowAnswers{2500, true}, SlowAnswers{3500, true, true, SIGINT}),
    [](const ::testing::TestParamInfo<SlowAnswers>& answers) { return nameOf(answers.param); });

// The seam example with what else a weld program strikes an arc with
// through weld_agent: a weld-parameters node before its weld pattern, a
// multi-layer pass of two beads before the pattern's exit, and the spot
// example's spot-weld project after the pattern. Written into `folder`;
// empty when an example has changed.
QString multiLayerProgramWithSpots(const QString& folder)
{
    const auto read = [](const char* name) {
        QFile file(examplePath(name));
        return file.open(QIODevice::ReadOnly) ? nlohmann::json::parse(file.readAll().toStdString(), nullptr, false)
                                              : nlohmann::json();
    };
    nlohmann::json program = read("seam_welding_program.json");
    const nlohmann::json spots = read("spot_welding_program.json");
    const auto rootOf = [](const nlohmann::json& file) -> const nlohmann::json* {
        const nlohmann::json* roots = file.is_object() ? &file["program"]["children"] : nullptr;
        return roots && roots->is_array() && !roots->empty() ? &(*roots)[0] : nullptr;
    };
    const nlohmann::json* spotRoot = rootOf(spots);
    if (!rootOf(program) || !spotRoot || (*spotRoot)["children"].size() < 2)
        return QString();
    nlohmann::json& root = program["program"]["children"][0];
    nlohmann::json& pattern = root["children"][1];
    std::vector<double> beadStarts;
    for (int bead = 1; bead <= 2; ++bead)
        for (const double value : {-0.62, -0.14 + 0.005 * bead, -0.156, 2.57, -0.06, -1.53})
            beadStarts.push_back(value);
    const nlohmann::json pass{{"type", "27MultiWeldProgramNodeService"}, {"suppressed", false},
        {"children", nlohmann::json::array()},
        {"data",
            {{"nodeIsDefine", {{"type", "bool"}, {"value", true}}},
                {"allStartPositionEditStatus", {{"type", "bool_list"}, {"value", {true, true}}}},
                {"multiWeldStartingPoses", {{"type", "double_list"}, {"value", beadStarts}}}}}};
    auto& steps = pattern["children"];
    steps.insert(steps.end() - 1, pass);
    const nlohmann::json parameters{{"type", "32WeldParametersProgramNodeService"}, {"suppressed", false},
        {"children", nlohmann::json::array()}, {"data", nlohmann::json::object()}};
    root["children"].insert(root["children"].begin() + 1, parameters);
    root["children"].push_back((*spotRoot)["children"][1]);
    const QString path = QDir(folder).filePath(QStringLiteral("multi_layer_program_with_spots.json"));
    QFile out(path);
    const QByteArray text = QByteArray::fromStdString(program.dump(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return QString();
    return path;
}

// Reads the welder's current and voltage through weld_agent every 100 ms
// for as long as it lives, as the installation screen does, with its
// client's patience: it asks again when weld_agent has not answered within
// 2 s.
class InstallationScreenReadBack
{
public:
    InstallationScreenReadBack()
        : m_thread([this] { poll(); })
    { }
    ~InstallationScreenReadBack()
    {
        m_polling = false;
        m_thread.join();
    }
    InstallationScreenReadBack(const InstallationScreenReadBack&) = delete;
    InstallationScreenReadBack& operator=(const InstallationScreenReadBack&) = delete;

private:
    void poll()
    {
        while (m_polling) {
            for (const char* reading : {"getCurrent", "getVoltage"}) {
                httplib::Client weldAgent("127.0.0.1", 30303);
                weldAgent.set_connection_timeout(0, 500000);
                weldAgent.set_read_timeout(std::chrono::seconds(2));
                const nlohmann::json call{
                    {"jsonrpc", "2.0"}, {"id", 1}, {"method", reading}, {"params", nlohmann::json::array()}};
                weldAgent.Post("/jsonrpc", call.dump(), "application/json");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }

    std::atomic<bool> m_polling{true};
    std::thread m_thread;
};

// A run beside a controller that is slow from before the run, on a
// controller that has never held the welder's signals or on one that holds
// them from an earlier run. weld_agent logs in, registers the fourteen
// signals (26 requests, some 35 s beside a controller answering in 1.2 s a
// request, twice as long while the installation screen reads current and
// voltage, some 100 s beside one answering in 3.5 s), which the pendant
// waits for; the run starts, strikes the arc and goes on with it until it
// is stopped, the welder off then. Before: beside 1.2 s with the screen
// reading, an output's run state came too late after a reading, the next
// signal's add went unanswered, and the signals the run switches came only
// minutes later; beside 3.5 s weld_agent's registration made an
// output's two requests in one request time and failed at every second
// signal, and the pendant gave up ("registered 0 of the 14 signals ... and
// none more in 15 s"); beside 2.5 s and 3.5 s the program's first command
// after its start-up met a request of weld_agent's own under way and ended
// the run ("the welder did not carry out resetAddrToZero(2): weld_agent
// answered -1"), and its first arc check, two requests then, could not be
// answered in time. An installation that stores its communication type and
// machine as numbers with a point (1.0) waits and welds as one that stores
// them as whole numbers: before, the pendant took it for the I/O form and
// started the run without waiting for the signals, which mostly ended it at
// its start-up beside a controller answering in 0.4 s ("the welder did not
// carry out errReset(1): weld_agent answered -1").
struct SlowFromTheStart
{
    const char* what;
    int delayMs;
    bool multiLayerWithSpots; // else the seam example
    bool signalsLeftFromAnEarlierRun;
    bool installationScreenReading;
    bool keysStoredWithAPoint = false;
};

void PrintTo(const SlowFromTheStart& start, std::ostream* out)
{
    *out << start.what;
}

class ARunBesideAControllerSlowFromTheStart : public ::testing::TestWithParam<SlowFromTheStart>
{ };

TEST_P(ARunBesideAControllerSlowFromTheStart, StrikesTheArcAndGoesOn)
{
    const SlowFromTheStart& c = GetParam();
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString program
        = c.multiLayerWithSpots ? multiLayerProgramWithSpots(scratch.path()) : examplePath("seam_welding_program.json");
    ASSERT_FALSE(program.isEmpty()) << "the examples have changed";
    const auto stored = [](double value) { return nlohmann::json{{"type", "double"}, {"value", value}}; };
    const QString installation = c.keysStoredWithAPoint
        ? seamInstallationStoring(scratch.path(), QStringLiteral("stored_with_a_point.json"),
            {{"communicationTypeIndex", stored(1.0)}, {"weldingMachineType", stored(0.0)}})
        : examplePath("seam_welding_installation.json");
    ASSERT_FALSE(installation.isEmpty());
    const QStringList run{
        QStringLiteral("run"), QStringLiteral("--installation"), installation, QStringLiteral("--program"), program};
    if (c.signalsLeftFromAnEarlierRun) {
        QProcess earlier;
        startPendant(earlier, scratch.path(), run);
        ASSERT_TRUE(earlier.waitForFinished(90000));
        ASSERT_EQ(earlier.exitCode(), 0) << earlier.readAllStandardError().toStdString();
    }
    sim.admin().setResponseDelay(c.delayMs);
    QProcess pendant;
    startPendant(pendant, scratch.path(), run);
    ASSERT_TRUE(pendant.waitForStarted());
    std::optional<InstallationScreenReadBack> screen;
    if (c.installationScreenReading)
        screen.emplace();
    const qint64 pid = pendant.processId();
    // Without an event loop the process object learns of its end only
    // when asked to wait for it.
    const auto ended = [&] { return !processRuns(pid); };
    const auto welderOff = [&] {
        const nlohmann::json modbus = sim.admin().modbus();
        return !coilOn(modbus, kArcCoil) && !coilOn(modbus, kGasCoil) && !coilOn(modbus, kWireCoil);
    };
    const auto stopTheRun = [&] {
        ::kill(pid_t(pid), SIGTERM);
        EXPECT_TRUE(pendant.waitForFinished(90000));
        EXPECT_TRUE(welderOff());
        sim.admin().setResponseDelay(0);
    };
    ASSERT_TRUE(pollFor([&] { return coilOn(sim.admin().modbus(), kArcCoil) || ended(); }, 300000))
        << "the run neither struck the arc nor ended";
    if (ended()) {
        pendant.waitForFinished(10000);
        ADD_FAILURE() << "the run ended before it struck the arc: " << pendant.readAllStandardError().toStdString();
        EXPECT_TRUE(welderOff());
        return;
    }
    const nlohmann::json registered = sim.admin().modbus()["signals"];
    for (const std::string& name : DeviceServiceWait::welderSignals()) {
        EXPECT_TRUE(registered.contains(name) && registered[name].value("device", std::string()) == kWelder)
            << name << " is not registered for the welder: " << registered.dump();
    }
    const auto struck = std::chrono::steady_clock::now();
    const auto reached = [&] { return timelineReached(sim); };
    const double struckAt = reached();
    EXPECT_TRUE(pollFor(
        [&] { return sim.admin().call("getRun")["state"] != "running" || reached() > struckAt + 10.0; }, 120000));
    EXPECT_EQ(sim.admin().call("getRun")["state"], "running") << pendant.readAllStandardError().toStdString();
    const auto arc = agent_test::coilWrites(sim.admin().modbus(), kWelder, kArcCoil);
    EXPECT_FALSE(agent_test::firstWrite(arc, false, struck)) << "the arc went off while the run went on";
    stopTheRun();
}

INSTANTIATE_TEST_SUITE_P(PendantRun, ARunBesideAControllerSlowFromTheStart,
    ::testing::Values(
        SlowFromTheStart{"MultiLayerWithSpotsWithoutTheWelderSignalsReadBack1200ms", 1200, true, false, true},
        SlowFromTheStart{"WithoutTheWelderSignals2500ms", 2500, false, false, false},
        SlowFromTheStart{"WithoutTheWelderSignals3500ms", 3500, false, false, false},
        SlowFromTheStart{"WithTheWelderSignalsLeft3500ms", 3500, false, true, false},
        SlowFromTheStart{"KeysStoredWithAPointWithoutTheWelderSignals400ms", 400, false, false, false, true}),
    [](const ::testing::TestParamInfo<SlowFromTheStart>& info) { return std::string(info.param.what); });

} // namespace
