// Nothing the pendant logged into outlives it: every controller session of
// the pendant and of what it starts is ended, judged on the controller's
// sessions, however the controller answers as the pendant ends; and the
// pendant ends within what its README says, the welder off.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <thread>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <powersource/welding_machine.h>

#include "controller_link.h"
#include "pendant_process_support.h"
#include "pendant_session.h"
#include "weld_agent/agent_test_support.h"

namespace {

using namespace pendant_test;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point then)
{
    return std::chrono::duration<double>(Clock::now() - then).count();
}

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

// The pendant's own session with the controller (the I/O mirror's, the
// robot interaction's) logs in beside a controller answering in 3 s a
// request, which stands still for 8.5 s right after it has answered the
// connection: the login runs out of the SDK's 5 s, and the session is given
// up. The login's answer, which comes once the controller goes on, some
// 3.5 s after that, brings the session the logout ends. Before, the logout
// waited 2 s for that answer, gave up unsent, and the login's session
// stayed.
TEST_F(PendantSessions, ALoginAnsweredAfterItsCallerGaveUpIsLoggedOut)
{
    sim.admin().setResponseDelay(3000);
    ControllerLink link(ControllerLink::Settings::fromEnvironment());
    RobotSnapshot snapshot;
    std::thread reading([&] { snapshot = link.readSnapshot(); });
    // The connection's first request is answered: the login is on its way.
    const bool connected = pollFor([&] { return sim.admin().state()["sdk_requests"].get<int>() > 0; }, 20000);
    {
        agent_test::StoppedController standstill(sim.pid());
        QThread::msleep(8500);
    }
    reading.join();
    ASSERT_TRUE(connected);
    EXPECT_FALSE(snapshot.error.isEmpty()) << "the login was answered in time";
    sim.admin().setResponseDelay(0);
    EXPECT_TRUE(noSessionLeft(15000, 3000)) << sessions().dump();
    EXPECT_EQ(sessions()["accepted_logins"], 1);
}

// `pendant run` ended by SIGINT (Ctrl+C) or SIGTERM in the middle of the
// seam beside a controller answering in 2 s a request: the arc goes off at
// once through the program's stop hook, weld_agent's end goes beside the
// stopped run's, and the pendant ends within weld_agent's 12 s, as its
// README says, the welder off and every session ended once the controller
// has taken the logouts handed to it.
class APendantRunEndedBesideAControllerAnsweringIn2s : public PendantSessions,
                                                       public ::testing::WithParamInterface<int>
{ };

TEST_P(APendantRunEndedBesideAControllerAnsweringIn2s, EndsWithin12sWithTheWelderOffAndNoSessionLeft)
{
    const int signal = GetParam();
    QProcess pendant;
    QString why;
    ASSERT_FALSE(startPendantUntil(
        pendant, scratch.path(),
        {QStringLiteral("run"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json"),
            QStringLiteral("--program"), examplePath("seam_welding_program.json")},
        [&] { return sim.admin().call("getRun")["state"] == "running" && coilOn(sim.admin().modbus(), kArcCoil); },
        60000, &why)
                     .isEmpty())
        << "the program never struck the arc: " << why.toStdString();
    const int served = sim.admin().state()["sdk_requests"].get<int>();
    sim.admin().setResponseDelay(2000);
    // weld_agent's requests are answered slowly by now.
    ASSERT_TRUE(pollFor([&] { return sim.admin().state()["sdk_requests"].get<int>() > served + 1; }, 20000));

    const auto signalled = Clock::now();
    ::kill(pid_t(pendant.processId()), signal);
    EXPECT_TRUE(pollFor([&] { return !coilOn(sim.admin().modbus(), kArcCoil); }, 2000)) << "the arc stayed on";
    ASSERT_TRUE(pendant.waitForFinished(60000)) << "the pendant did not end";
    const double took = secondsSince(signalled);
    const std::string err = pendant.readAllStandardError().toStdString();
    EXPECT_LT(took, 12.0) << "the pendant ended " << took << " s after the signal";
    EXPECT_EQ(pendant.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pendant.exitCode(), 1) << err;
    EXPECT_NE(err.find("pendant: stopped by signal " + std::to_string(signal) + "\n"), std::string::npos) << err;
    EXPECT_TRUE(welderOff());
    EXPECT_TRUE(noSessionLeft(20000, 2000)) << sessions().dump();
}

INSTANTIATE_TEST_SUITE_P(PendantSessions, APendantRunEndedBesideAControllerAnsweringIn2s,
    ::testing::Values(SIGINT, SIGTERM), [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
    });

// The same in the direct driver's form ("AOTAI"), the run held in its seam
// (the driver's welder paces nothing, so the run goes at the controller's
// pace): the pendant ends within weld_agent's 12 s of SIGINT, SIGTERM or
// SIGHUP, the driver's welder off and every session ended.
class APendantRunOfTheDirectDriversWelderEnded : public PendantSessions, public ::testing::WithParamInterface<int>
{ };

TEST_P(APendantRunOfTheDirectDriversWelderEnded, EndsWithin12sWithTheWelderOffAndNoSessionLeft)
{
    const int signal = GetParam();
    const QString slow = slowSeamInstallation(scratch.path());
    ASSERT_FALSE(slow.isEmpty());
    const QString installation = scratch.filePath(QStringLiteral("direct_driver.json"));
    {
        PendantSession session;
        session.load(
            QDir(QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"))).filePath(QStringLiteral("weld.so")).toStdString());
        session.host().loadInstallation(slow.toStdString());
        session.host().installationDataModel()->set("weldingMachineType", 3);
        session.host().installationDataModel()->set("selectWeldingMachineName", std::string("AOTAI"));
        session.host().saveInstallation(installation.toStdString());
    }
    const QString trace = scratch.filePath(QStringLiteral("driver_trace.txt"));
    qputenv("POWERSOURCE_SIM_TRACE", trace.toLocal8Bit());
    sim.admin().call("setRunOptions", nlohmann::json::array({{{"hold_at", 200.0}}}));
    QProcess pendant;
    QString why;
    const QList<qint64> agents = startPendantUntil(
        pendant, scratch.path(), seamRunWith(installation),
        [&] {
            return sim.admin().call("getRun").value("held", false)
                && WeldingMachine::stateFromTrace(trace.toStdString(), WeldingMachine::clockMs()).welding;
        },
        120000, &why);
    qunsetenv("POWERSOURCE_SIM_TRACE");
    ASSERT_FALSE(agents.isEmpty()) << "the run never held in its seam, the arc on: " << why.toStdString();

    const auto signalled = Clock::now();
    ::kill(pid_t(pendant.processId()), signal);
    ASSERT_TRUE(pendant.waitForFinished(60000)) << "the pendant did not end";
    const double took = secondsSince(signalled);
    const std::string err = pendant.readAllStandardError().toStdString();
    EXPECT_LT(took, 12.0) << "the pendant ended " << took << " s after the signal";
    EXPECT_EQ(pendant.exitCode(), 1) << err;
    EXPECT_NE(err.find("pendant: stopped by signal " + std::to_string(signal) + "\n"), std::string::npos) << err;
    const auto welder = WeldingMachine::stateFromTrace(trace.toStdString(), WeldingMachine::clockMs());
    EXPECT_FALSE(welder.welding) << "the arc was left on";
    EXPECT_FALSE(welder.gas) << "the gas was left on";
    EXPECT_TRUE(endWithin5s(agents)) << "weld_agent was left running";
    EXPECT_TRUE(noSessionLeft(20000, 0)) << sessions().dump();
}

INSTANTIATE_TEST_SUITE_P(PendantSessions, APendantRunOfTheDirectDriversWelderEnded,
    ::testing::Values(SIGINT, SIGTERM, SIGHUP), [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == SIGINT ? "Sigint" : info.param == SIGTERM ? "Sigterm" : "Sighup");
    });

} // namespace
