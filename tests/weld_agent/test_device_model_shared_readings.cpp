// The device model in this process beside a controller whose answers the
// test writes: readings that wait together share one request, but never
// take the answer of one that began before they were asked, and commands
// are never shared.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "device/device_operation_model.h"
#include "support/scripted_controller.h"

using nlohmann::json;

namespace {

constexpr int kControllerPort = 30024;

// Numbers each reading request of a signal as it comes in, answers it with
// its number a moment later, and counts the other requests by method.
class NumberingController
{
public:
    NumberingController()
        : scripted_([this](const std::string& method, const json& params, bool inBatch) {
            return answer(method, params, inBatch);
        })
    { }

    bool start() { return scripted_.start(kControllerPort); }

    // Reading requests of the signal come in so far.
    int readingsOf(const std::string& signal)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return readings_[signal];
    }
    int requestsOf(const std::string& method)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return others_[method];
    }

private:
    json answer(const std::string& method, const json& params, bool inBatch)
    {
        if (method != "modbusGetSignalStatus") {
            std::lock_guard<std::mutex> lock(mutex_);
            ++others_[method];
            return test_support::ScriptedController::takesEverything(method, params, inBatch);
        }
        int number = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            number = ++readings_[params.at(0).get<std::string>()];
        }
        // Long enough for callers to come while it is under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return {{"result", number}};
    }

    std::mutex mutex_;
    std::map<std::string, int> readings_;
    std::map<std::string, int> others_;
    test_support::ScriptedController scripted_;
};

// Callers crowding the controller, each asking again as soon as it has its
// answer: readers of the arc and of the current, a caller of set-points and
// one of switch-ons. A reading's answer is the number of the request that
// brought it: one that came in before the reading was asked is not its
// answer. Readings share requests; every set-point and switch-on answered 0
// is a write of its own.
TEST(ReadingsBesideAController, ShareRequestsButNeverOneBegunBeforeThemNorACommand)
{
    NumberingController controller;
    ASSERT_TRUE(controller.start());
    DeviceOperationModel model(weld_agent::ControllerCredentials{"velk", "pw"});
    ASSERT_EQ(model.connectHost("127.0.0.1", kControllerPort, DeviceOperationModel::kRequestTimeoutMs), 0);
    ASSERT_EQ(model.checkAllModbusSignal({}), 0);
    const int setPointsBefore = controller.requestsOf("modbusSendCustomCommand");
    const int writesBefore = controller.requestsOf("modbusSetOutputSignal");

    struct Reader
    {
        const char* signal;
        std::function<int(DeviceOperationModel&)> read;
    };
    const Reader readers[] = {
        {"ARCSUCCESSFUL", [](DeviceOperationModel& m) { return m.getArcSuccessful(); }},
        {"ARCSUCCESSFUL", [](DeviceOperationModel& m) { return m.getArcSuccessful(); }},
        {"ARCSUCCESSFUL", [](DeviceOperationModel& m) { return m.getArcSuccessful(); }},
        {"ARCSUCCESSFUL", [](DeviceOperationModel& m) { return m.getArcSuccessful(); }},
        // Its answer in amperes, back to the register's number.
        {"GETCURRENTADDR",
            [](DeviceOperationModel& m) { return static_cast<int>(m.getCurrent() * 65535.0 / 1000.0 + 0.5); }},
        {"GETCURRENTADDR",
            [](DeviceOperationModel& m) { return static_cast<int>(m.getCurrent() * 65535.0 / 1000.0 + 0.5); }},
    };
    constexpr int kCallsEach = 40;
    std::mutex resultsLock;
    std::vector<std::string> stale;
    int readings = 0;
    int commandsTaken = 0;
    std::vector<std::thread> callers;
    for (const Reader& reader : readers) {
        callers.emplace_back([&, reader] {
            for (int i = 0; i < kCallsEach; ++i) {
                const int comeInBefore = controller.readingsOf(reader.signal);
                const int answer = reader.read(model);
                std::lock_guard<std::mutex> lock(resultsLock);
                ++readings;
                if (answer <= comeInBefore)
                    stale.push_back(std::string(reader.signal) + ": request " + std::to_string(answer)
                        + " answered a reading asked after request " + std::to_string(comeInBefore) + " came in");
            }
        });
    }
    for (const auto& command : {std::function<int()>([&] { return model.setCurrent(150); }),
             std::function<int()>([&] { return model.setGasStatus(1); })}) {
        for (int c = 0; c < 2; ++c) {
            callers.emplace_back([&, command] {
                for (int i = 0; i < kCallsEach; ++i) {
                    const int answer = command();
                    std::lock_guard<std::mutex> lock(resultsLock);
                    commandsTaken += answer == 0 ? 1 : 0;
                }
            });
        }
    }
    for (auto& caller : callers)
        caller.join();

    EXPECT_TRUE(stale.empty()) << stale.size() << " stale answers, the first: " << stale.front();
    const int requests = controller.readingsOf("ARCSUCCESSFUL") + controller.readingsOf("GETCURRENTADDR");
    EXPECT_LT(requests, readings) << "no reading shared a request";
    EXPECT_EQ(controller.requestsOf("modbusSendCustomCommand") - setPointsBefore
            + controller.requestsOf("modbusSetOutputSignal") - writesBefore,
        commandsTaken)
        << "a set-point or a switch-on answered 0 without a write of its own";
}

} // namespace
