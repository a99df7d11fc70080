// The SDK client beside a controller whose answers it cannot read: members
// of another kind than the protocol's, error codes that are no numbers.
// Every such answer is told as an answer not understood (or as what it
// means for a connection or a login), never thrown out of the SDK as a JSON
// error, and never counted as a request carried out.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/scripted_controller.h"
#include "velk_sdk/velk_sdk.h"

using namespace tesk::common_interface;
using tesk::velk_sdk::RpcClient;
using test_support::ScriptedController;
using json = nlohmann::json;

namespace {

constexpr int kPort = 31010;

// The controller takes everything, but answers `method` (in a batch only,
// when `inBatch`) with `answer`.
ScriptedController::Script answering(const std::string& method, json answer, bool inBatchOnly = false)
{
    return [method, answer, inBatchOnly](const std::string& called, const json& params, bool inBatch) {
        if (called == method && (inBatch || !inBatchOnly))
            return answer;
        return ScriptedController::takesEverything(called, params, inBatch);
    };
}

// A whole switch-off handed over after a login: two offs and the logout.
std::vector<int> handOverTwoOffsAndTheLogout(RpcClient& client)
{
    client.handOver(true);
    client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0);
    client.getRegisterControl()->modbusSetOutputSignal("GASDETECTION", 0);
    client.logout();
    client.handOver(false);
    return client.awaitHandedOver(5000);
}

// One controller's answers, and what the client makes of them: the codes
// of its connection and its login (nothing more is asked where either
// fails), then the check of the rest.
struct AnswerCase
{
    const char* what;
    ScriptedController::Script script;
    int connected;
    int loggedIn;
    std::function<void(RpcClient&)> check;
};

void expectToldAsCodes(const std::vector<AnswerCase>& cases)
{
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedController controller(c.script);
        ASSERT_TRUE(controller.start(kPort));
        RpcClient client;
        client.setRequestTimeout(2000);
        int connected = Success;
        ASSERT_NO_THROW(connected = client.connect("127.0.0.1", kPort));
        EXPECT_EQ(connected, c.connected);
        if (connected != Success)
            continue;
        int loggedIn = Success;
        ASSERT_NO_THROW(loggedIn = client.login("velk", "secret"));
        EXPECT_EQ(loggedIn, c.loggedIn);
        if (loggedIn != Success) {
            EXPECT_NO_THROW(EXPECT_FALSE(client.hasLogined()));
            continue;
        }
        EXPECT_NO_THROW(c.check(client));
    }
}

void nothingMore(RpcClient&)
{ }

TEST(UnreadableAnswers, AreToldAsNotUnderstoodAndNeverTakenForDone)
{
    const json stringCode = {{"error", {{"code", "not-a-number"}, {"message", "refused"}}}};
    expectToldAsCodes({
        {"a handshake naming its version as a number", answering("hello", {{"result", {{"version", 2}}}}),
            VersionMismatch, Success, nothingMore},
        {"a ping whose login state is a text", answering("ping", {{"result", {{"logged_in", "yes"}}}}), Success,
            Success, [](RpcClient& client) { EXPECT_FALSE(client.hasLogined()); }},
        {"a write answered with an error whose code is a text", answering("modbusSetOutputSignal", stringCode), Success,
            Success,
            [](RpcClient& client) {
                EXPECT_EQ(client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0), ProtocolError);
            }},
        {"a write answered with a text", answering("modbusSetOutputSignal", {{"result", "done"}}), Success, Success,
            [](RpcClient& client) {
                EXPECT_EQ(client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0), ProtocolError);
            }},
        {"offs handed over answered with errors whose code is a text",
            answering("modbusSetOutputSignal", stringCode, true), Success, Success,
            [](RpcClient& client) {
                EXPECT_EQ(handOverTwoOffsAndTheLogout(client), (std::vector<int>{ProtocolError, ProtocolError, 0}));
            }},
        {"offs handed over answered with texts", answering("modbusSetOutputSignal", {{"result", "done"}}, true),
            Success, Success,
            [](RpcClient& client) {
                EXPECT_EQ(handOverTwoOffsAndTheLogout(client), (std::vector<int>{ProtocolError, ProtocolError, 0}));
            }},
        {"a logout handed over answered with an error whose code is a text", answering("logout", stringCode, true),
            Success, Success,
            [](RpcClient& client) {
                EXPECT_EQ(handOverTwoOffsAndTheLogout(client), (std::vector<int>{0, 0, ProtocolError}));
            }},
    });
}

// A number no double holds, in any member of any answer the SDK reads, is
// an answer it cannot read: told as ProtocolError, never thrown out of the
// SDK as a JSON error (before, it escaped from connect and every call).
TEST(UnreadableAnswers, NumbersBeyondADoubleAreAnswersNotUnderstood)
{
    const std::string beyond = ScriptedController::kBeyondADouble;
    expectToldAsCodes({
        {"the handshake's version", answering("hello", {{"result", {{"version", beyond}}}}), ProtocolError, Success,
            nothingMore},
        {"the login's session", answering("login", {{"result", {{"session", beyond}}}}), Success, ProtocolError,
            nothingMore},
        {"a member beside the login's session", answering("login", {{"result", {{"session", "s"}, {"n", beyond}}}}),
            Success, ProtocolError, nothingMore},
        {"the ping's logged-in state", answering("ping", {{"result", {{"logged_in", beyond}}}}), Success, Success,
            [](RpcClient& client) { EXPECT_FALSE(client.hasLogined()); }},
        {"a robot name", answering("getRobotNames", {{"result", json::array({"rob1", beyond})}}), Success, Success,
            [](RpcClient& client) {
                try {
                    client.getRobotNames();
                    ADD_FAILURE() << "names were read";
                } catch (const VelkException& e) {
                    EXPECT_EQ(e.code(), ProtocolError);
                }
            }},
        {"a write's result", answering("modbusSetOutputSignal", {{"result", beyond}}), Success, Success,
            [](RpcClient& client) {
                EXPECT_EQ(client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0), ProtocolError);
            }},
        {"a write's error code", answering("modbusSetOutputSignal", {{"error", {{"code", beyond}, {"message", "m"}}}}),
            Success, Success,
            [](RpcClient& client) {
                EXPECT_EQ(client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0), ProtocolError);
            }},
        {"a reading", answering("modbusGetSignalStatus", {{"result", beyond}}), Success, Success,
            [](RpcClient& client) {
                EXPECT_THROW(client.getRegisterControl()->modbusGetSignalStatus("ARCSUCCESSFUL"), VelkException);
            }},
        {"offs handed over", answering("modbusSetOutputSignal", {{"result", beyond}}, true), Success, Success,
            [](RpcClient& client) {
                EXPECT_EQ(handOverTwoOffsAndTheLogout(client),
                    (std::vector<int>{ProtocolError, ProtocolError, ProtocolError}));
            }},
    });
}

// A login whose answer names its session in a form the client cannot use
// made none for it: it answers the failure and holds no login. The
// controller may have made one all the same: it is logged out by what the
// answer gave (a number by its digits), so that none is left behind.
// Before, the client could never log out such a session, and a service
// that logged in again and again left one behind each time.
TEST(UnreadableAnswers, ALoginWithASessionOfAnotherKindLeavesNoneBehind)
{
    struct Case
    {
        const char* what;
        json session;
        std::size_t leftBehind; // sessions nobody can name
    };
    const Case cases[] = {
        {"a number", 7, 0},
        {"a fraction", 7.5, 0},
        {"an object", {{"id", 7}}, 0},
        {"a list", json::array({7}), 0},
        {"null", nullptr, 0},
        {"true", true, 0},
        {"an empty text", "", 0},
        {"a number no double holds", ScriptedController::kBeyondADouble, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedController controller;
        controller.issueSessions([&c](int) { return c.session; });
        ASSERT_TRUE(controller.start(kPort));
        RpcClient client;
        client.setRequestTimeout(2000);
        ASSERT_EQ(client.connect("127.0.0.1", kPort), Success);
        EXPECT_EQ(client.login("velk", "secret"), ProtocolError);
        EXPECT_FALSE(client.hasLogined());
        EXPECT_EQ(controller.logins(), 1);
        EXPECT_EQ(controller.activeSessions(), c.leftBehind);
    }
}

// The same for a login whose answer came after its caller stopped waiting:
// the session it names is logged out before the next login.
TEST(UnreadableAnswers, ALateLoginWithASessionOfAnotherKindIsLoggedOutBeforeTheNext)
{
    ScriptedController controller([](const std::string& method, const json& params, bool inBatch) {
        if (method == "login")
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return ScriptedController::takesEverything(method, params, inBatch);
    });
    controller.issueSessions([](int n) { return json(n); });
    ASSERT_TRUE(controller.start(kPort));
    RpcClient client;
    client.setRequestTimeout(2000);
    ASSERT_EQ(client.connect("127.0.0.1", kPort), Success);
    client.setRequestTimeout(200);
    EXPECT_EQ(client.login("velk", "secret"), RequestTimeout);
    client.setRequestTimeout(2000);
    // The next login waits for the late answer, ends the session it
    // names, then makes its own (a number again, which it ends too).
    EXPECT_EQ(client.login("velk", "secret"), ProtocolError);
    EXPECT_EQ(controller.logins(), 2);
    EXPECT_EQ(controller.activeSessions(), 0u);
}

// A look at the login whose answer cannot be read tells nothing: the
// client holds no login it can vouch for, and the session it held is
// ended before it logs in again. Before, each new login left the one
// before behind.
TEST(UnreadableAnswers, ASessionInDoubtIsEndedBeforeTheNextLogin)
{
    ScriptedController controller;
    controller.issueSessions([](int n) { return "session-" + std::to_string(n); });
    ASSERT_TRUE(controller.start(kPort));
    RpcClient client;
    client.setRequestTimeout(2000);
    ASSERT_EQ(client.connect("127.0.0.1", kPort), Success);
    ASSERT_EQ(client.login("velk", "secret"), Success);
    ASSERT_TRUE(client.hasLogined());
    controller.answerLoginStatesUnreadably(true);
    EXPECT_FALSE(client.hasLogined());
    controller.answerLoginStatesUnreadably(false);
    ASSERT_EQ(client.connect("127.0.0.1", kPort), Success);
    ASSERT_EQ(client.login("velk", "secret"), Success);
    EXPECT_EQ(controller.logins(), 2);
    EXPECT_EQ(controller.activeSessions(), 1u);
    EXPECT_TRUE(client.hasLogined());
}

} // namespace
