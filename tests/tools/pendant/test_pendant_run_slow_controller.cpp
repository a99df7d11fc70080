// `pendant run` ended by a signal beside a controller that answers slowly.

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>

#include "pendant_process_support.h"

namespace {

using namespace pendant_test;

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

    // The latest simulated time the run's timeline has reached.
    double reached()
    {
        double latest = 0;
        for (const auto& event : sim.admin().call("getTimeline", {0}))
            latest = std::max(latest, event.value("t", 0.0));
        return latest;
    }

    bool welderOff()
    {
        const nlohmann::json modbus = sim.admin().modbus();
        return !coilOn(modbus, kArcCoil) && !coilOn(modbus, kGasCoil) && !coilOn(modbus, kWireCoil);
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

// Beside a controller that answers in 1.2 s, within weld_agent's request
// time, every arc check still gets its answer: the run goes on, its clock
// and the arm with it, and the welder goes off when the run is stopped.
// Before, the run's clock stood still for each check: the arm had moved
// some hundredths of a second a minute later.
TEST_F(ASeamBesideASlowedController, ARunWhoseArcChecksAreAnsweredSlowlyGoesOn)
{
    slowDown(1200);
    EXPECT_TRUE(
        pollFor([&] { return sim.admin().call("getRun")["state"] != "running" || reached() > slowedAt + 2.0; }, 60000))
        << "the run reached " << reached() << " s of simulated time from " << slowedAt << " s";
    ::kill(pid_t(pendant.processId()), SIGTERM);
    ASSERT_TRUE(pendant.waitForFinished(90000));
    EXPECT_TRUE(welderOff());
}

} // namespace
