// `pendant run` ended by a signal beside a controller that answers slowly.

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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

} // namespace
