// The device model in this process beside the simulated controller, without
// its control loop: what a write that the controller carries out after
// weld_agent gave up on it leaves on the welder, what a command answers
// beside a slow controller, and what becomes of commands that wait for the
// controller while the welder changes. Each scene has a model of its own.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "agent_test_support.h"
#include "device/artsen_plus350.h"
#include "device/device_operation_model.h"
#include "device/device_registry.h"
#include "support/stdout_tap.h"

using agent_test::waitUntil;
using nlohmann::json;

namespace {

constexpr const char* kPassword = "late-Wr1tes";
constexpr const char* kWelderKey = "192.168.0.2,502";
// Longer than the model's request time-out: every answer comes too late.
constexpr int kTooLateMs = DeviceOperationModel::kRequestTimeoutMs + 500;
constexpr int kArcCoil = 0;
constexpr int kGasCoil = 8;

class ModelBesideController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        newModel();
        ASSERT_EQ(sim.admin().modbus()["signals"].size(), 14u);
    }

    void TearDown() override
    {
        model.reset();
        sim.stop();
    }

    // Logged in, the signals it found moved to its welder, its loop not
    // started.
    void newModel()
    {
        model = std::make_unique<DeviceOperationModel>(weld_agent::ControllerCredentials{"velk", kPassword});
        ASSERT_EQ(model->connectHost("127.0.0.1", 30004, DeviceOperationModel::kRequestTimeoutMs), 0);
        ASSERT_EQ(model->checkAllModbusSignal({}), 0);
    }

    // Arc and gas asked off at the same moment, as a stop hook asks them:
    // the two answers.
    std::pair<int, int> arcAndGasOffTogether()
    {
        std::pair<int, int> answers;
        std::thread arc([&] { answers.first = model->setWeldingStatus(2); });
        std::thread gas([&] { answers.second = model->setGasStatus(2); });
        arc.join();
        gas.join();
        return answers;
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
};

// A switch-on answered -1 because the controller answered too late reaches
// the welder all the same: weld_agent sends the off right behind it, so
// that the controller takes it in its next turn, whether the controller
// stays slow or is quick again at once (when an off sent at once would be
// carried out before the late on). No later command and no pass of the
// loop is needed (the loop does not run here). Before, the output came on
// after the -1 and stayed on until one of them came.
TEST_F(ModelBesideController, ASwitchOnAnsweredAsFailedGoesOffRightBehindItsLateWrite)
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
        ASSERT_TRUE(waitUntil([&] { return model->setCurrent(100) == 0; }, std::chrono::seconds(15)));
        ASSERT_FALSE(coil(c.coil));

        sim.admin().setResponseDelay(kTooLateMs);
        const auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(c.switchOn(*model), -1);
        sim.admin().setResponseDelay(c.responseDelayAfterMs);
        // The late on, then the off in the controller's next turn.
        const auto writes = [&] { return agent_test::coilWrites(sim.admin().modbus(), kWelderKey, c.coil); };
        const auto cameOn = [&] { return agent_test::firstWrite(writes(), true, sent); };
        EXPECT_TRUE(waitUntil([&] { return cameOn() && !coil(c.coil); }, std::chrono::seconds(30)))
            << "the welder was left on";
        const auto on = cameOn();
        ASSERT_TRUE(on) << "the late write never came";
        const auto off = agent_test::firstWrite(writes(), false, *on);
        ASSERT_TRUE(off);
        // One turn of the controller, and a margin for a loaded machine.
        EXPECT_LE(agent_test::millisecondsBetween(*on, *off), c.responseDelayAfterMs + 1500)
            << "the off waited for something else than the controller's answer";
    }
}

// Arc and gas asked off at the same moment beside a controller slower than
// the request time-out: each off is its own request, and the one that went
// out first is not answered in time, so it stays due. Sent again before the
// other, it would keep the other waiting a whole answer more each time (and
// beside a controller slower than a turn, for ever): the off that has not
// gone out goes first. So the controller takes one off in each of its next
// two turns, whichever caller came first.
TEST_F(ModelBesideController, AnOffNotAnsweredInTimeHoldsUpNoOtherOff)
{
    ASSERT_EQ(model->setWeldingStatus(1), 0);
    ASSERT_EQ(model->setGasStatus(1), 0);
    sim.admin().setResponseDelay(kTooLateMs);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(arcAndGasOffTogether(), std::make_pair(-1, -1));
    const auto bothOff = [&] { return !coil(kArcCoil) && !coil(kGasCoil); };
    EXPECT_TRUE(waitUntil(bothOff, std::chrono::seconds(30))) << "the welder was left on";
    const json modbus = sim.admin().modbus();
    for (const int address : {kArcCoil, kGasCoil}) {
        SCOPED_TRACE("coil " + std::to_string(address));
        const auto off = agent_test::firstWrite(agent_test::coilWrites(modbus, kWelderKey, address), false, asked);
        ASSERT_TRUE(off);
        // Two turns of the controller, and a margin for a loaded machine.
        EXPECT_LE(agent_test::millisecondsBetween(asked, *off), 2 * kTooLateMs + 1500)
            << "an off waited behind another sent again";
    }
}

// Whether an off that was not answered in time went out at all cannot be
// told: the request before it may still have been under way. So the end's
// switch-off goes arc first whatever was tried before it, since beside a
// slow controller the end's time may cover its first request only. Here
// arc and gas are tried while the controller is stopped (one goes out
// unanswered, the other gets no turn in time), the end comes, and the
// controller goes on: the end's own four writes, the last ones the
// controller takes, begin with the arc.
TEST_F(ModelBesideController, TheEndGoesArcFirstWhateverWasTriedBefore)
{
    ASSERT_EQ(model->setWeldingStatus(1), 0);
    ASSERT_EQ(model->setGasStatus(1), 0);
    const auto asked = std::chrono::steady_clock::now();
    std::optional<agent_test::StoppedController> stopped(sim.pid());
    EXPECT_EQ(arcAndGasOffTogether(), std::make_pair(-1, -1));
    std::thread ending([&] { model->switchOffForTheEnd(); });
    // Well within the end's time, and after it has begun.
    std::this_thread::sleep_until(asked + std::chrono::milliseconds(DeviceOperationModel::kRequestTimeoutMs + 2000));
    stopped.reset();
    ending.join();

    const json modbus = sim.admin().modbus();
    std::vector<int> offs;
    for (const auto& write : modbus["coil_writes"]) {
        const std::chrono::steady_clock::time_point at(std::chrono::milliseconds(write["t_ms"].get<long long>()));
        if (write["device"] == kWelderKey && !write["on"].get<bool>() && at >= asked)
            offs.push_back(write["address"].get<int>());
    }
    ASSERT_GE(offs.size(), 4u);
    // Arc, gas, wire inching, retract.
    EXPECT_EQ(std::vector<int>(offs.end() - 4, offs.end()), (std::vector<int>{0, 8, 9, 10}))
        << "the end's switch-off did not go arc first";
    EXPECT_FALSE(coil(kArcCoil) || coil(kGasCoil)) << "the welder was left on";
}

// A change of welder asked while a switch-on of the arc is under way, gas
// and wire inching already on, beside a controller answering in T: the
// change switches the welder it leaves off arc first, the arc within 2T
// of the change (T for the switch-on under way, T for its own off), then
// gas, wire inching and retract; an off is sent again, and logged so, only
// where its write was not answered in time (beside 1.2 s the retract's,
// past the change's 5 s; on a loaded machine the change's time may run out
// before that write leaves weld_agent, which cannot tell: its one write is
// then logged as sent again). Beside busy threads too, where the order used to
// depend on which thread took the controller's turn after the switch-on's
// answer. Before, that answer cleared the arc's off the change had just
// made due: the switch-off worker took the turn and sent the gas's off
// first, logged as sent again, and the arc burned one T more with no gas.
struct ChangeDuringASwitchOn
{
    const char* what;
    int answerMs;
    const char* machine; // the selection that leaves the welder
    bool busyMachine;
    // The thread that wins the turn is a matter of chance: quick scenes
    // are tried more than once.
    int scenes;
};

void PrintTo(const ChangeDuringASwitchOn& c, std::ostream* out)
{
    *out << c.what;
}

class ChangeOfWelderDuringASwitchOn : public ModelBesideController,
                                      public ::testing::WithParamInterface<ChangeDuringASwitchOn>
{
protected:
    // Coil and signal of each switching output, in the order they go off.
    const std::vector<std::pair<int, std::string>> outputs
        = {{0, "STARTWELDING"}, {8, "GASDETECTION"}, {9, "INCHINGWIREFEEDING"}, {10, "REVERSEDRAWINGANDWIREFEEDING"}};

    // The coil's offs from `from` on.
    static std::vector<std::chrono::steady_clock::time_point> offsOf(
        const json& modbus, int address, std::chrono::steady_clock::time_point from)
    {
        std::vector<std::chrono::steady_clock::time_point> offs;
        for (const auto& write : agent_test::coilWrites(modbus, kWelderKey, address))
            if (!write.on && write.at >= from)
                offs.push_back(write.at);
        return offs;
    }

    void scene(const ChangeDuringASwitchOn& c)
    {
        sim.admin().setResponseDelay(0);
        ASSERT_EQ(model->setVendorName("ArtenPlus350"), 0);
        ASSERT_EQ(model->setGasStatus(1), 0);
        ASSERT_EQ(model->setInchingWireFeed(1), 6);
        sim.admin().setResponseDelay(c.answerMs);

        std::optional<test_support::StdoutTap> tap(std::in_place);
        int switchOn = 0;
        const auto asked = std::chrono::steady_clock::now();
        std::thread arcOn([&] { switchOn = model->setWeldingStatus(1); });
        std::this_thread::sleep_until(asked + std::chrono::milliseconds(50));
        const int changeAnswer = model->setVendorName(c.machine);
        arcOn.join();
        // Each output's off, and then what the switch-off worker sends again.
        const bool allOff = waitUntil(
            [&] {
                const json modbus = sim.admin().modbus();
                return std::all_of(outputs.begin(), outputs.end(), [&](const auto& output) {
                    return !coil(output.first) && !offsOf(modbus, output.first, asked).empty();
                });
            },
            std::chrono::seconds(30));
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * c.answerMs));
        // An off written twice is logged as sent again once the controller
        // has answered it, a moment after the write.
        std::string sentAgainUnlogged;
        for (const auto& [address, signal] : outputs) {
            const auto writtenTwice
                = [&, address = address] { return offsOf(sim.admin().modbus(), address, asked).size() > 1; };
            const std::string line = signal + " switched off again";
            if (!waitUntil([&] { return !writtenTwice() || tap->holds(line); }, std::chrono::seconds(10)))
                sentAgainUnlogged += signal + " ";
        }
        const std::string log = tap->text();
        tap.reset();
        sim.admin().setResponseDelay(0);
        EXPECT_EQ(changeAnswer, -1);
        ASSERT_TRUE(allOff) << "the welder left is on";
        EXPECT_EQ(sentAgainUnlogged, "") << "sent again, not logged so\n" << log;

        const json modbus = sim.admin().modbus();
        std::vector<std::pair<std::chrono::steady_clock::time_point, int>> firstOffs;
        for (const auto& [address, signal] : outputs)
            firstOffs.emplace_back(offsOf(modbus, address, asked).front(), address);
        std::sort(firstOffs.begin(), firstOffs.end());
        std::vector<int> order;
        for (const auto& off : firstOffs)
            order.push_back(off.second);
        EXPECT_EQ(order, (std::vector<int>{0, 8, 9, 10})) << "the welder left went off in another order (coils)\n"
                                                          << log;
        if (switchOn == 0) {
            // The switch-on under way, then the arc's own off: the next
            // write the controller takes after the arc's on is its off.
            // Judged on the controller's record of its writes, in the order
            // it took them, which a loaded machine does not stretch as it
            // does a clock.
            std::vector<std::pair<int, bool>> taken;
            for (const auto& write : modbus["coil_writes"]) {
                const std::chrono::steady_clock::time_point at(
                    std::chrono::milliseconds(write["t_ms"].get<long long>()));
                if (write["device"] == kWelderKey && at >= asked)
                    taken.emplace_back(write["address"].get<int>(), write["on"].get<bool>());
            }
            const auto arcOn = std::find(taken.begin(), taken.end(), std::make_pair(kArcCoil, true));
            ASSERT_NE(arcOn, taken.end()) << "the switch-on answered 0 is not among the controller's writes";
            ASSERT_NE(std::next(arcOn), taken.end());
            EXPECT_EQ(*std::next(arcOn), std::make_pair(kArcCoil, false))
                << "the controller took another write between the arc's on and its off";
        }
    }
};

TEST_P(ChangeOfWelderDuringASwitchOn, PutsTheArcOffFirst)
{
    const ChangeDuringASwitchOn& c = GetParam();
    std::atomic<bool> busy{c.busyMachine};
    std::vector<std::thread> spinning;
    for (unsigned i = 0; busy && i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        spinning.emplace_back([&] {
            while (busy) { }
        });
    for (int i = 0; i < c.scenes && !HasFatalFailure(); ++i) {
        SCOPED_TRACE("scene " + std::to_string(i));
        scene(c);
    }
    busy = false;
    for (auto& thread : spinning)
        thread.join();
}

INSTANTIATE_TEST_SUITE_P(AnswerTimes, ChangeOfWelderDuringASwitchOn,
    ::testing::Values(ChangeDuringASwitchOn{"T0_2s_unknownMachine", 200, "Atsen 350", false, 3},
        ChangeDuringASwitchOn{"T0_2s_noMachine_busy", 200, "", true, 3},
        ChangeDuringASwitchOn{"T1_2s_noMachine", 1200, "", false, 1},
        ChangeDuringASwitchOn{"T1_2s_unknownMachine_busy", 1200, "Atsen 350", true, 1}),
    [](const ::testing::TestParamInfo<ChangeDuringASwitchOn>& info) { return std::string(info.param.what); });

// Beside a controller that answers in 3.5 s, within weld_agent's 5 s request
// time, a command goes straight to its write and answers that it was done,
// also when weld_agent has not heard from the controller for a while (a
// model just logged in). Before, it asked first whether the controller was
// there: two round trips, so it answered -1 after 5 s although the
// controller took the write.
TEST_F(ModelBesideController, ACommandTheControllerTakesWithinTheRequestTimeAnswersThatItDid)
{
    struct Case
    {
        const char* what;
        std::function<void(DeviceOperationModel&)> before;
        std::function<int(DeviceOperationModel&)> command;
        int answer;
        std::function<bool()> done;
    };
    const auto registers = [&] { return sim.admin().modbus()["devices"][kWelderKey]["holding_registers"]; };
    const Case cases[] = {
        {"gas off", [](DeviceOperationModel& m) { EXPECT_EQ(m.setGasStatus(1), 0); },
            [](DeviceOperationModel& m) { return m.setGasStatus(2); }, 0, [&] { return !coil(8); }},
        {"wire off", [](DeviceOperationModel& m) { EXPECT_EQ(m.setInchingWireFeed(1), 6); },
            [](DeviceOperationModel& m) { return m.setInchingWireFeed(2); }, 6, [&] { return !coil(9); }},
        // 18 V of 50 V full scale: 23592.
        {"voltage set-point", [](DeviceOperationModel&) {},
            [](DeviceOperationModel& m) { return m.setVoltageSeparationModel(18); }, 0,
            [&] { return registers().value("3", 0) == 23592; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.admin().setResponseDelay(0);
        newModel();
        c.before(*model);
        newModel();
        sim.admin().setResponseDelay(3500);
        EXPECT_EQ(c.command(*model), c.answer);
        sim.admin().setResponseDelay(0);
        EXPECT_TRUE(c.done());
    }
}

// A second protocol weld_agent knows, for a change between two of them (the
// service itself knows one): the same addresses under another name.
struct TwinProtocol : ArtsenPlus350
{
    std::string vendorName() const override { return "TwinProtocol"; }
};

// Six switch-ons of the arc wait for their turns at a controller answering
// in 0.2 s, as a script's and a technician's would, when another client
// changes the welder a turn and a quarter after them. Those carried out
// before the change answer 0, and the change's switch-off comes after
// them; those still waiting write nothing and answer so, wherever the
// welder went: the welder left is off for good, and a welder at a new
// address is not switched on by them. Judged on the simulator's record of
// the coil writes. Before, the change's switch-off went ahead of the
// waiting switch-ons, which then switched the arc of the welder left on
// again and answered 0 (a change of controller did not switch it off at
// all); once a move of the welder's address was done (beside a controller
// quick enough for its forty-odd requests) they struck the arc of the
// welder at the new address.
TEST_F(ModelBesideController, ASwitchOnAskedBeforeAChangeOfWelderNeverLandsAfterIt)
{
    constexpr const char* kNewWelderKey = "192.168.0.9,502";
    DeviceRegistry::Instance().registerDevice<TwinProtocol>("TwinProtocol");
    controller_sim_testing::ControllerSimProcess otherController([] {
        controller_sim_testing::ControllerSimProcess::Options options;
        options.sdkPorts = {30014};
        options.textPort = 29998;
        options.adminPort = 30101;
        options.env = {{"WELD_CONTROLLER_PASSWORD", kPassword}};
        return options;
    }());
    std::string why;
    ASSERT_TRUE(otherController.start(&why)) << why;

    struct Change
    {
        const char* what;
        std::function<int(DeviceOperationModel&)> make;
        bool changesTheWelder;
        // What the change answers.
        int answer;
        // The signals registered after the change may hold the controller
        // past a waiting switch-on's time: it may then answer -1 (not taken
        // in time) rather than that its welder is gone.
        bool waitersMayTimeOut;
        int answerMs = 200;
        // A move of the signals may take longer than the request time on a
        // loaded machine: it answers -1 and goes on, and the switch-ons
        // that waited for it answer -1 too.
        bool mayRunPastTheRequestTime = false;
    };
    const Change changes[] = {
        {"the protocol already selected", [](DeviceOperationModel& m) { return m.setVendorName("ArtenPlus350"); },
            false, 0, false},
        {"another protocol weld_agent knows", [](DeviceOperationModel& m) { return m.setVendorName("TwinProtocol"); },
            true, 0, true},
        {"the direct driver", [](DeviceOperationModel& m) { return m.setVendorName("AOTAI"); }, true, 0, false},
        {"a machine weld_agent knows no welder for",
            [](DeviceOperationModel& m) { return m.setVendorName("OTC DM 350"); }, true, -1, false},
        {"no machine", [](DeviceOperationModel& m) { return m.setVendorName(""); }, true, -1, false},
        // Beside a controller that answers in 50 ms the move of the
        // fourteen signals is done within the request time.
        {"a new welder address", [](DeviceOperationModel& m) { return m.setDeviceIpPort("192.168.0.9", 502); }, true, 0,
            false, 50, true},
        {"another controller", [](DeviceOperationModel& m) { return m.setHost("127.0.0.1", 30014); }, true, 0, false},
    };
    constexpr int kSwitchOns = 6;
    // On a loaded machine a switch-on's thread may come to the model only
    // after the change, or the change only once every switch-on is done:
    // such a scene shows nothing of the kind, and is played again.
    const auto scene = [&](const Change& change, bool& played) {
        // A controller and a model of their own: the signals where they
        // belong, the arc off.
        model.reset();
        sim.stop();
        ASSERT_TRUE(sim.start(&why)) << why;
        newModel();
        ASSERT_EQ(model->checkAllModbusSignal({}), 0);
        sim.admin().setResponseDelay(change.answerMs);

        const auto asked = std::chrono::steady_clock::now();
        std::vector<int> answers(kSwitchOns);
        std::vector<std::chrono::steady_clock::time_point> askedAt(kSwitchOns);
        std::vector<std::thread> switchingOn;
        for (int i = 0; i < kSwitchOns; ++i)
            switchingOn.emplace_back([&, i] {
                askedAt[i] = std::chrono::steady_clock::now();
                answers[i] = model->setWeldingStatus(1);
            });
        std::this_thread::sleep_until(asked + std::chrono::milliseconds(change.answerMs * 5 / 4));
        const auto changedAt = std::chrono::steady_clock::now();
        const int changeAnswer = change.make(*model);
        for (auto& thread : switchingOn)
            thread.join();
        sim.admin().setResponseDelay(0);
        const auto taken = std::count(answers.begin(), answers.end(), 0);
        if (std::any_of(askedAt.begin(), askedAt.end(), [&](const auto& at) { return at >= changedAt; })
            || (change.changesTheWelder && taken == kSwitchOns))
            return;
        played = true;
        EXPECT_TRUE(changeAnswer == change.answer || (change.mayRunPastTheRequestTime && changeAnswer == -1))
            << changeAnswer;

        const json modbus = sim.admin().modbus();
        const auto writes = agent_test::coilWrites(modbus, kWelderKey, kArcCoil);
        const auto off = agent_test::firstWrite(writes, false, asked);
        const auto onsBeforeTheOff = std::count_if(writes.begin(), writes.end(),
            [&](const agent_test::CoilWrite& w) { return w.on && w.at >= asked && (!off || w.at < *off); });
        EXPECT_EQ(onsBeforeTheOff, taken) << "a switch-on answered otherwise than the welder took it";
        if (!change.changesTheWelder) {
            EXPECT_EQ(taken, kSwitchOns) << "a switch-on was refused without a change";
            EXPECT_FALSE(off) << "the arc went off without a change";
            return;
        }
        ASSERT_TRUE(off) << "the welder left was not switched off";
        EXPECT_FALSE(agent_test::firstWrite(writes, true, *off)) << "the arc of the welder left came on again";
        EXPECT_FALSE(coil(kArcCoil)) << "the welder left burns";
        for (const int answer : answers) {
            EXPECT_TRUE(answer == 0 || answer == DeviceOperationModel::kWelderNotDriven
                || ((change.waitersMayTimeOut || change.mayRunPastTheRequestTime) && answer == -1))
                << answer;
        }
        EXPECT_TRUE(agent_test::coilWrites(modbus, kNewWelderKey, kArcCoil).empty())
            << "a switch-on asked before the change struck the welder at the new address";
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        bool played = false;
        for (int attempt = 0; attempt < 5 && !played && !HasFatalFailure(); ++attempt)
            scene(change, played);
        EXPECT_TRUE(played) << "no switch-on was still waiting at the change, or one came after it, every time";
    }
}

} // namespace
