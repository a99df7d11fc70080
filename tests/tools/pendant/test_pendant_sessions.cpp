// Nothing the pendant logged into outlives it: every controller session of
// the pendant and of what it starts is ended, judged on the controller's
// sessions, however the controller answers as the pendant ends; and the
// pendant ends within what its README says, the welder off.

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <ostream>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>

#include "pendant_process_support.h"

namespace {

using namespace pendant_test;

class PendantSessions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        ASSERT_TRUE(scratch.isValid());
    }
    void TearDown() override
    {
        sim.admin().setResponseDelay(0);
        sim.stop();
    }

    nlohmann::json sessions() { return sim.admin().state()["sessions"]; }

    // Every session ended, once the controller has carried out what it was
    // sent: beside a slow one the last logouts are carried out some requests
    // after the pendant has gone, and a login it is still at makes a session
    // only when its answer goes out, `answerMs` after the controller took it
    // up. So none may come up for that long once there is none.
    bool noSessionLeft(int withinMs, int answerMs)
    {
        const auto none = [&] { return sessions()["active"] == 0; };
        return pollFor(none, withinMs) && !pollFor([&] { return !none(); }, answerMs + 1000);
    }

    bool welderOff()
    {
        const nlohmann::json modbus = sim.admin().modbus();
        return !coilOn(modbus, kArcCoil) && !coilOn(modbus, kGasCoil);
    }

    controller_sim_testing::ControllerSimProcess sim;
    QTemporaryDir scratch;
};

// `pendant gui` welding a seam beside a controller answering in 3.5 s is
// ended by SIGTERM, and the controller then falls behind the SDK's request
// time (9 s a request) while the window stops the run and closes: the I/O
// mirror's port reading under way is not answered in time. The run is
// stopped, the welder switched off, and every session (the installation's,
// the I/O mirror's, weld_agent's) is ended once the controller is quick
// again. Before, the mirror gave its session up unsent behind the reading
// the controller had not answered (its logout waited 2 s for that answer
// first), logged in anew and left the first session for good.
TEST_F(PendantSessions, TheWindowEndedMidWeldBesideAControllerFallingBehindLeavesNoSession)
{
    const QString installation = slowSeamInstallation(scratch.path());
    ASSERT_FALSE(installation.isEmpty());
    QProcess pendant;
    QString why;
    const QList<qint64> agents = startPendantUntil(
        pendant, scratch.path(),
        {QStringLiteral("gui"), QStringLiteral("--installation"), installation, QStringLiteral("--program"),
            examplePath("seam_welding_program.json"), QStringLiteral("--run")},
        [&] {
            return sessions()["active"] == 3 && sim.admin().call("getRun")["state"] == "running"
                && coilOn(sim.admin().modbus(), kArcCoil);
        },
        60000, &why);
    ASSERT_FALSE(agents.isEmpty()) << "the program never struck the arc: " << why.toStdString();
    const int served = sim.admin().state()["sdk_requests"].get<int>();
    sim.admin().setResponseDelay(3500);
    // The mirror's pass under way is answered slowly by now.
    ASSERT_TRUE(pollFor([&] { return sim.admin().state()["sdk_requests"].get<int>() > served + 1; }, 20000));

    ::kill(pid_t(pendant.processId()), SIGTERM);
    sim.admin().setResponseDelay(9000);
    EXPECT_TRUE(pollFor([&] { return !coilOn(sim.admin().modbus(), kArcCoil); }, 2000)) << "the arc stayed on";
    ASSERT_TRUE(pendant.waitForFinished(90000)) << "the pendant did not end";
    EXPECT_EQ(pendant.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pendant.exitCode(), 0) << pendant.readAllStandardError().toStdString();
    EXPECT_TRUE(endWithin5s(agents)) << "weld_agent was left running";
    sim.admin().setResponseDelay(0);
    EXPECT_TRUE(noSessionLeft(30000, 9000)) << sessions().dump();
    EXPECT_TRUE(welderOff());
}

} // namespace
