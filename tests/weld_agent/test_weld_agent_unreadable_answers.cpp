// weld_agent beside a controller that carries its writes out but answers
// them with what the SDK cannot read (error codes that are no numbers):
// every off owed goes, in turns, about once a second, until an answer says
// it was taken, and the log says that the answer could not be read. Judged
// on the outputs of the scripted controller, which keeps what it was told.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent_with_controller.h"
#include "support/scripted_controller.h"

using namespace agent_test;

namespace {

constexpr int kScriptedPort = 30024;

const std::vector<std::string> kSwitchingOutputs
    = {"STARTWELDING", "GASDETECTION", "INCHINGWIREFEEDING", "REVERSEDRAWINGANDWIREFEEDING"};

// The outputs of a controller that carries every write of one out, and
// answers such a write with what cannot be read while told to: an error
// whose code is no number, or what the test gives.
class ControllerOutputs
{
public:
    json answer(const std::string& method, const json& params, bool inBatch)
    {
        if (method == "modbusSetOutputSignal" && params.size() == 2 && params[0].is_string()
            && params[1].is_number_integer()) {
            std::lock_guard<std::mutex> lock(mutex_);
            const std::string name = params[0].get<std::string>();
            on_[name] = params[1].get<int>() != 0;
            ++writes_[name];
            if (!unreadable_.is_null())
                return unreadable_;
        }
        return test_support::ScriptedController::takesEverything(method, params, inBatch);
    }

    void setUnreadable(bool unreadable)
    {
        answerWritesWith(unreadable ? json{{"error", {{"code", "busy"}, {"message", "the write is queued"}}}} : json());
    }
    // Null: answers that can be read.
    void answerWritesWith(const json& answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unreadable_ = answer;
    }
    bool on(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto output = on_.find(name);
        return output != on_.end() && output->second;
    }
    std::map<std::string, std::size_t> writes() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return writes_;
    }

private:
    mutable std::mutex mutex_;
    json unreadable_;
    std::map<std::string, bool> on_;
    std::map<std::string, std::size_t> writes_;
};

class UnreadableAnswers : public AgentWithController
{
protected:
    void SetUp() override
    {
        AgentWithController::SetUp();
        scripted.setScript([this](const std::string& method, const json& params, bool inBatch) {
            return outputs.answer(method, params, inBatch);
        });
        ASSERT_TRUE(scripted.start(kScriptedPort));
        ASSERT_TRUE(waitForSignals(14));
        ASSERT_EQ(result("setHost", {"127.0.0.1", kScriptedPort}, std::chrono::seconds(30)), 0);
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }, std::chrono::seconds(20)));
    }

    bool allOff() const
    {
        for (const std::string& output : kSwitchingOutputs)
            if (outputs.on(output))
                return false;
        return true;
    }

    ControllerOutputs outputs;
    test_support::ScriptedController scripted;
};

// Arc, gas, wire inching and retract switched on, each answered -1 (the
// write's answer cannot be read, so its off goes right behind), while a
// caller keeps the controller busy: every output goes off, and the offs go
// again in turn, one about once a second at the controller, not with every
// request. Before, the arc's off went before every request (some twenty a
// second) and was the only one ever sent: the gas stayed on for as long as
// the answers could not be read, and the log said the controller was not
// reached.
TEST_F(UnreadableAnswers, EveryOffOwedGetsItsTurnAboutOnceASecond)
{
    struct Case
    {
        const char* what;
        json poll; // the busy caller's call
        // Its own offs the caller asks for as often as it likes.
        const char* askedByTheCaller;
    };
    const Case cases[] = {
        {"a caller polling the arc", {"getArcSuccessful", json::array()}, ""},
        {"a caller asking the arc off again and again", {"setWeldingStatus", {2}}, "STARTWELDING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        outputs.setUnreadable(true);
        for (const char* method : {"setWeldingStatus", "setGasStatus", "setInchingWireFeed", "setReverseWireFeed"})
            EXPECT_EQ(result(method, {1}), -1) << method;

        std::atomic<bool> polling{true};
        std::thread poller([&] {
            while (polling) {
                call(c.poll[0].get<std::string>(), c.poll[1]);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        EXPECT_TRUE(waitUntil([&] { return allOff(); }, std::chrono::seconds(15)))
            << "an off owed never got its turn\n"
            << linesWith("failed") << linesWith("off");
        // Still not known to be taken: each goes again, in its turn.
        const auto before = outputs.writes();
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto now = outputs.writes();
                for (const std::string& output : kSwitchingOutputs)
                    if (now.at(output) < before.at(output) + 2)
                        return false;
                return true;
            },
            std::chrono::seconds(25)))
            << "an off whose answer could not be read was not sent again";
        const auto spanStart = std::chrono::steady_clock::now();
        const auto atStart = outputs.writes();
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const auto atEnd = outputs.writes();
        const auto span
            = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - spanStart);
        std::size_t resent = 0;
        for (const std::string& output : kSwitchingOutputs)
            if (output != c.askedByTheCaller)
                resent += atEnd.at(output) - atStart.at(output);
        EXPECT_LE(resent, static_cast<std::size_t>(span.count()) + 2)
            << "the offs were sent again more often than once a second at the controller";
        polling = false;
        poller.join();
        EXPECT_NE(countInLog("setGasStatus failed: the controller's answer could not be read (-7)"), 0u)
            << linesWith("setGasStatus");
        EXPECT_EQ(countInLog("was not reached"), 0u) << linesWith("not reached");

        // Once the answers can be read, each off is taken and no more goes.
        const std::size_t takenBefore = countInLog("switched off again: the controller's answer to its off");
        outputs.setUnreadable(false);
        EXPECT_TRUE(waitUntil(
            [&] {
                return countInLog("switched off again: the controller's answer to its off")
                    >= takenBefore + kSwitchingOutputs.size();
            },
            std::chrono::seconds(20)))
            << linesWith("switched off");
        const auto settled = outputs.writes();
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        EXPECT_EQ(outputs.writes(), settled) << "an off was sent again once taken";
        EXPECT_TRUE(allOff());
    }
}

// Offs the controller carried out, answered with a number no double holds:
// an answer that cannot be read like any other. Each answers -1 and logs
// so, the next off due goes at once, they go again about once a second,
// and every other request is served meanwhile. Before, the JSON library's
// error came back to the caller as JSON-RPC error -32603, the gas's off
// never went out behind the arc's, and every later request failed alike.
TEST_F(UnreadableAnswers, OffsAnsweredWithANumberBeyondADoubleAreOwedNotErrors)
{
    ASSERT_EQ(result("setWeldingStatus", {1}), 0);
    ASSERT_EQ(result("setGasStatus", {1}), 0);
    outputs.answerWritesWith({{"result", test_support::ScriptedController::kBeyondADouble}});
    for (const char* method : {"setWeldingStatus", "setGasStatus"}) {
        SCOPED_TRACE(method);
        const json reply = call(method, {2});
        EXPECT_EQ(reply.value("result", json()), -1) << reply.dump();
        EXPECT_FALSE(reply.contains("error")) << reply.dump();
        EXPECT_NE(countInLog(std::string(method) + " failed: the controller's answer could not be read (-7)"), 0u)
            << linesWith(method);
    }
    EXPECT_FALSE(outputs.on("STARTWELDING"));
    EXPECT_FALSE(outputs.on("GASDETECTION"));
    const auto before = outputs.writes();
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto now = outputs.writes();
            return now.at("STARTWELDING") > before.at("STARTWELDING")
                && now.at("GASDETECTION") > before.at("GASDETECTION");
        },
        std::chrono::seconds(15)))
        << "an off whose answer could not be read was not sent again\n"
        << linesWith("off");
    EXPECT_EQ(result("setCurrent", {100}), 0) << linesWith("failed");
    EXPECT_EQ(countInLog("json.exception"), 0u) << linesWith("json.exception");

    outputs.answerWritesWith(json());
    EXPECT_TRUE(
        waitUntil([&] { return countInLog("GASDETECTION switched off again: the controller's answer to its off") > 0; },
            std::chrono::seconds(15)))
        << linesWith("switched off");
    EXPECT_FALSE(outputs.on("GASDETECTION"));
}

} // namespace
