// The end of the installation's own controller connection beside a
// controller that has not answered it yet: the output it left on is
// switched off and its session ended once the controller gets to them.
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "installation/device_service/controller_connection_ends.h"
#include "installation/device_service/installation_controller_connection.h"
#include "test_node_host.h"

using controller_sim_testing::ControllerSimProcess;

namespace {

constexpr int kArcDisplay = 6;

ControllerSimProcess::Options simOptions()
{
    ControllerSimProcess::Options options;
    options.binDir = node_test::binDir();
    return options;
}

// The arc display is switched on beside a controller that then takes 15 s
// a request: the write runs out of the SDK's time, and the connection goes
// while the controller is still at it. The connection's end holds its
// caller up only briefly, and once the controller has carried out what it
// was sent, the arc display is off and the session ended, also when the
// switch-on itself was given up. Before, the
// output's off and the logout each waited for the write's answer first,
// gave up unsent, and the controller switched the display on for good and
// kept the session.
TEST(InstallationControllerConnectionEnd, EndsItsSessionAndItsOutputBehindAWriteTheControllerIsStillAt)
{
    ControllerSimProcess sim(simOptions());
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    const auto state = [&] { return sim.admin().state(); };
    const auto arcDisplay = [&] { return state()["robot"]["io"]["standard_digital_outputs"][kArcDisplay].get<bool>(); };
    const auto active = [&] { return state()["sessions"]["active"].get<int>(); };
    // As the installation service keeps it: the end goes on after the
    // connection is gone.
    const auto ends = std::make_shared<ControllerConnectionEnds>();
    auto connection = std::make_unique<InstallationControllerConnection>(ends);
    ASSERT_EQ(connection->connect(), 0);
    ASSERT_EQ(active(), 1);

    sim.admin().setResponseDelay(15000);
    connection->setStandardDigitalOutput(kArcDisplay, true);
    QElapsedTimer ending;
    ending.start();
    connection.reset();
    EXPECT_LT(ending.elapsed(), qint64(InstallationControllerConnection::logoutMilliseconds) + 1000)
        << "the connection's end held its caller up";
    sim.admin().setResponseDelay(0);

    // The write under way is answered 15 s after it came; what was handed
    // over behind it follows at once.
    EXPECT_TRUE(node_test::waitFor([&] { return active() == 0; }, 25000)) << state()["sessions"].dump();
    EXPECT_FALSE(arcDisplay()) << "the arc display was left on";
    EXPECT_EQ(state()["sessions"]["accepted_logins"], 1);
}

} // namespace
