// The device model in this process beside the simulated controller, its
// control loop started only once a test has set the scene: what a write
// that the controller carries out after weld_agent gave up on it leaves on
// the welder. A model's loop runs once (a stop is final): each scene has a
// model of its own.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>

#include "agent_test_support.h"
#include "device/device_operation_model.h"

using agent_test::waitUntil;

namespace {

constexpr const char* kPassword = "late-Wr1tes";
constexpr const char* kWelderKey = "192.168.0.2,502";
// Longer than the model's request time-out: every answer comes too late.
constexpr int kTooLateMs = DeviceOperationModel::kRequestTimeoutMs + 500;

class ModelBesideController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        newModel();
        ASSERT_EQ(model->checkAllModbusSignal({}), 0);
        ASSERT_EQ(sim.admin().modbus()["signals"].size(), 14u);
    }

    void TearDown() override
    {
        stopLoop();
        model.reset();
        sim.stop();
    }

    // Logged in, its loop not started.
    void newModel()
    {
        stopLoop();
        model = std::make_unique<DeviceOperationModel>(weld_agent::ControllerCredentials{"velk", kPassword});
        ASSERT_EQ(model->connectHost("127.0.0.1", 30004, DeviceOperationModel::kRequestTimeoutMs), 0);
    }

    void startLoop()
    {
        loop = std::thread([this] { model->exec(); });
    }
    void stopLoop()
    {
        if (loop.joinable()) {
            model->stop();
            loop.join();
        }
    }

    bool coil(int address)
    {
        return sim.admin().modbus()["devices"][kWelderKey]["coils"].value(std::to_string(address), false);
    }

    controller_sim_testing::ControllerSimProcess sim{[] {
        controller_sim_testing::ControllerSimProcess::Options options;
        options.env = {{"WELD_CONTROLLER_PASSWORD", kPassword}};
        return options;
    }()};
    std::unique_ptr<DeviceOperationModel> model;
    std::thread loop;
};

// A switch-on answered -1 because the controller answered too late reaches
// the welder all the same: weld_agent switches it off again once the
// controller answers, whether the controller stays slow or is quick again
// at once, when an off sent at once would be carried out before the late
// on. Before, the output came on after the -1 and stayed on.
TEST_F(ModelBesideController, ASwitchOnAnsweredAsFailedLeavesTheWelderOff)
{
    struct Case
    {
        const char* what;
        std::function<int(DeviceOperationModel&)> switchOn;
        int coil;
        int responseDelayAfterMs;
    };
    const Case cases[] = {
        {"arc, the controller staying slow", [](DeviceOperationModel& m) { return m.setWeldingStatus(1); }, 0,
            kTooLateMs},
        {"gas, the controller quick again", [](DeviceOperationModel& m) { return m.setGasStatus(1); }, 8, 0},
        {"wire, the controller quick again", [](DeviceOperationModel& m) { return m.setInchingWireFeed(1); }, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.admin().setResponseDelay(0);
        newModel();
        // Answered just now: the switch-on goes straight to its write.
        ASSERT_TRUE(waitUntil([&] { return model->setCurrent(100) == 0; }, std::chrono::seconds(15)));
        ASSERT_FALSE(coil(c.coil));

        sim.admin().setResponseDelay(kTooLateMs);
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(c.switchOn(*model), -1);
        sim.admin().setResponseDelay(c.responseDelayAfterMs);
        startLoop();
        // By then the controller has carried the late write out.
        std::this_thread::sleep_until(sent + std::chrono::milliseconds(kTooLateMs + 1000));
        EXPECT_TRUE(waitUntil([&] { return !coil(c.coil); }, std::chrono::seconds(30))) << "the welder was left on";
        stopLoop();
    }
}

} // namespace
