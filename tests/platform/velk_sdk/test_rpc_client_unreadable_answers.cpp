// The SDK client beside a controller whose answers it cannot read: members
// of another kind than the protocol's, error codes that are no numbers.
// Every such answer is told as an answer not understood (or as what it
// means for a connection or a login), never thrown out of the SDK as a JSON
// error, and never counted as a request carried out.

#include <functional>
#include <string>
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

TEST(UnreadableAnswers, AreToldAsNotUnderstoodAndNeverTakenForDone)
{
    struct Case
    {
        const char* what;
        ScriptedController::Script script;
        std::function<void(RpcClient&)> check;
    };
    const json stringCode = {{"error", {{"code", "not-a-number"}, {"message", "refused"}}}};
    const Case cases[] = {
        {"a handshake naming its version as a number", answering("hello", {{"result", {{"version", 2}}}}),
            [](RpcClient&) {}},
        {"a ping whose login state is a text", answering("ping", {{"result", {{"logged_in", "yes"}}}}),
            [](RpcClient& client) { EXPECT_FALSE(client.hasLogined()); }},
        {"a write answered with an error whose code is a text", answering("modbusSetOutputSignal", stringCode),
            [](RpcClient& client) {
                EXPECT_EQ(client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0), ProtocolError);
            }},
        {"a write answered with a text", answering("modbusSetOutputSignal", {{"result", "done"}}),
            [](RpcClient& client) {
                EXPECT_EQ(client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0), ProtocolError);
            }},
        {"offs handed over answered with errors whose code is a text",
            answering("modbusSetOutputSignal", stringCode, true),
            [](RpcClient& client) {
                EXPECT_EQ(handOverTwoOffsAndTheLogout(client), (std::vector<int>{ProtocolError, ProtocolError, 0}));
            }},
        {"offs handed over answered with texts", answering("modbusSetOutputSignal", {{"result", "done"}}, true),
            [](RpcClient& client) {
                EXPECT_EQ(handOverTwoOffsAndTheLogout(client), (std::vector<int>{ProtocolError, ProtocolError, 0}));
            }},
        {"a logout handed over answered with an error whose code is a text", answering("logout", stringCode, true),
            [](RpcClient& client) {
                EXPECT_EQ(handOverTwoOffsAndTheLogout(client), (std::vector<int>{0, 0, ProtocolError}));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedController controller(c.script);
        ASSERT_TRUE(controller.start(kPort));
        RpcClient client;
        client.setRequestTimeout(2000);
        const int connected = client.connect("127.0.0.1", kPort);
        if (std::string(c.what).find("handshake") != std::string::npos) {
            EXPECT_EQ(connected, VersionMismatch);
            continue;
        }
        ASSERT_EQ(connected, Success);
        ASSERT_EQ(client.login("velk", "secret"), Success);
        EXPECT_NO_THROW(c.check(client));
    }
}

// A login whose answer holds no session it can read made none for the
// client: it answers the failure, and the client holds no login.
TEST(UnreadableAnswers, ALoginWithoutASessionToReadIsNoLogin)
{
    ScriptedController controller(answering("login", {{"result", {{"session", 7}}}}));
    ASSERT_TRUE(controller.start(kPort));
    RpcClient client;
    client.setRequestTimeout(2000);
    ASSERT_EQ(client.connect("127.0.0.1", kPort), Success);
    EXPECT_EQ(client.login("velk", "secret"), ProtocolError);
}

} // namespace
