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
// a request, a signal 1.5 s after the start comes while the installation
// logs in, and 6 s after it while weld_agent logs in or makes its first
// pass; whatever was logged in, the installation and weld_agent (however
// far its login has come) log out before the pendant has ended, weld_agent
// within the grace the plug-in gives it before it kills it. Before, about
// one try in four left weld_agent's session open: it was killed 2 s after
// the signal, still switching the welder off.
TEST(PendantRunBesideASlowController, ASignalAtAnyMomentLeavesNoSessionOpen)
{
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    sim.admin().setResponseDelay(1200);
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const auto sessions = [&] { return sim.admin().state()["sessions"]; };
    for (int round = 1; round <= 3; ++round) {
        for (const int afterMs : {1500, 6000}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", the signal " + std::to_string(afterMs) + " ms in");
            QProcess process;
            startPendant(process, scratch.path(),
                {QStringLiteral("run"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json"),
                    QStringLiteral("--program"), examplePath("seam_welding_program.json")});
            ASSERT_TRUE(process.waitForStarted());
            QThread::msleep(static_cast<unsigned long>(afterMs));
            ::kill(pid_t(process.processId()), SIGTERM);
            ASSERT_TRUE(process.waitForFinished(60000)) << "the pendant did not end";
            // The last logouts are on their way: the controller takes each
            // 1.2 s after it came.
            EXPECT_TRUE(pollFor([&] { return sessions()["active"] == 0; }, 10000))
                << sessions().dump() << "\n"
                << QString::fromUtf8(process.readAllStandardError()).toStdString();
        }
    }
    sim.admin().setResponseDelay(0);
    sim.stop();
}

} // namespace
