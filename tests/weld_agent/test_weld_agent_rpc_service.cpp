// The JSON-RPC front over HTTP, in process, on a free loopback port, with a
// model that has no controller.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <jsonrpccxx/request_limits.h>
#include <nlohmann/json.hpp>

#include "agent_test_support.h"
#include "device/device_operation_model.h"
#include "weld_agent_rpc_service.h"

using nlohmann::json;

namespace {

// Sends JSON-RPC texts over real HTTP to a service in the same process and compares the answers,
// and where a welder call matters, the driver's trace as well. One model, one service and one
// trace serve a whole suite, so what a test changes stays for the next one: the tests that select
// another vendor or batch time put the old value back. The calls go through call(), which wraps
// method and parameters, or straight through post() when the text itself is under test. Telling
// switch-offs from other requests is tested on a static function and needs no server.
class RpcServiceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        trace.path = agent_test::processTempPath("rpc_service_driver");
        // The tests count and index the recorded calls, so lines left at this path by an earlier
        // process would spoil them. A missing file is fine, so the result is ignored.
        std::remove(trace.path.c_str());
        // Set before the model is built and unset once the service has started: code that reads
        // the variable outside that span does not see this path.
        setenv("POWERSOURCE_SIM_TRACE", trace.path.c_str(), 1);
        ::testing::internal::CaptureStdout();
        model = new DeviceOperationModel(weld_agent::ControllerCredentials{"velk", "pw"});
        // Port 0 lets the system pick a free port; post() asks the service for the number it got.
        service = new WeldAgentRpcService(0, *model);
        // Kept rather than asserted here, so that ServesTheMethodTable can report a failed start
        // as its own failure.
        listening = service->startListening();
        ::testing::internal::GetCapturedStdout();
        unsetenv("POWERSOURCE_SIM_TRACE");
    }
    static void TearDownTestSuite()
    {
        // The service was built on a reference to the model, so it is destroyed first.
        delete service;
        delete model;
    }

    // Posts the text and answers the HTTP body parsed (null for an empty body).
    json post(const std::string& body)
    {
        httplib::Client http("127.0.0.1", service->port());
        auto reply = http.Post("/jsonrpc", body, "application/json");
        EXPECT_TRUE(reply);
        // EXPECT_TRUE only records a failure, and the ASSERT macros cannot be used in a function
        // that returns a value. Without this return a failed connection would be dereferenced
        // below.
        if (!reply)
            return json();
        // JSON-RPC errors travel in the body, so the refused requests of these tests also come
        // back with HTTP status 200.
        EXPECT_EQ(reply->status, 200);
        // A lone notification gets an empty body, and json::parse would throw on empty text.
        return reply->body.empty() ? json() : json::parse(reply->body);
    }
    json call(const std::string& method, const json& params)
    {
        // The id is fixed at 1, which the table test checks in the reply. A nullptr for params is
        // sent as "params":null, not left out.
        return post(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump());
    }

    static agent_test::DriverTrace trace;
    static DeviceOperationModel* model;
    static WeldAgentRpcService* service;
    static bool listening;
};

// RpcServiceErrorTest inherits these same objects. GoogleTest runs the set-up and tear-down once
// for each suite, so the pointers are assigned afresh after the other suite has deleted what they
// named.
agent_test::DriverTrace RpcServiceTest::trace;
DeviceOperationModel* RpcServiceTest::model = nullptr;
WeldAgentRpcService* RpcServiceTest::service = nullptr;
bool RpcServiceTest::listening = false;

TEST_F(RpcServiceTest, ServesTheMethodTable)
{
    ASSERT_TRUE(listening);
    struct Case
    {
        const char* method;
        json params;
        json result;
    };
    // The rows run in order against one model. The setters that succeed here repeat the host and
    // vendor the getters above them report, so a row does not upset the ones after it. With no
    // controller, commands that need one answer -1 and readings -1.0.
    const Case cases[] = {
        {"testFunction", {41}, 42},
        {"supportedVendors", json::array(), {"ArtenPlus350"}},
        {"getVendorName", json::array(), "ArtenPlus350"},
        {"getHostIP", json::array(), "127.0.0.1"},
        {"getHostPort", json::array(), 30004},
        {"getDeviceIP", json::array(), "192.168.0.2"},
        {"getDevicePort", json::array(), 502},
        {"isHostAccesible", json::array(), false},
        {"getHostConnectResult", json::array(), "Host: OK"},
        {"setHost", {"127.0.0.1", 30004}, 0},
        {"setHost", {{"ip", "127.0.0.1"}, {"port", 30004}, {"extra", 1}}, 0},
        // The address it drives, but the signals of a controller it has
        // not been logged into move there first: not yet.
        {"setDeviceIpPort", {{"ip", "192.168.0.2"}, {"port", 502}}, -1},
        {"setVendorName", {{"vendor_name", "ArtenPlus350"}}, 0},
        {"robotReady", {1}, -1},
        {"addAllModbusSignal", json::array(), 0},
        {"deleteAllModbusSignal", json::array(), -1},
        {"setWeldingStatus", {2}, -1},
        {"resetAddrToZero", {2}, -1},
        {"setGasStatus", {1}, -1},
        {"setCurrent", {550}, -1},
        {"setVoltage", {0}, -1},
        {"setVoltageSeparationModel", {50}, -1},
        {"setPowerWorkingModel", {1, 5}, -1},
        {"setInchingWireFeed", {1}, -1},
        {"setReverseWireFeed", {1}, -1},
        {"errReset", {1}, -1},
        {"getArcSuccessful", json::array(), -1},
        {"getInWeldingStatus", json::array(), -1},
        {"getCommunicationReady", json::array(), -1},
        {"getVoltage", json::array(), -1.0},
        {"getCurrent", nullptr, -1.0},
    };
    for (const auto& c : cases) {
        const json reply = call(c.method, c.params);
        // json compares numbers by value, so -1 and -1.0 count as equal here.
        EXPECT_EQ(reply["result"], c.result) << c.method << " " << reply;
        EXPECT_EQ(reply["id"], 1);
    }
}

struct ErrorCase
{
    const char* name;
    // The whole request text rather than method and parameters, so that a request with a missing
    // field can be a case too.
    std::string body;
    int code;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class RpcServiceErrorTest : public RpcServiceTest, public ::testing::WithParamInterface<ErrorCase>
{ };

TEST_P(RpcServiceErrorTest, AnswersTheError)
{
    const json reply = post(GetParam().body);
    // Must stop the test on failure: reading a missing key of a const json with [] is undefined
    // behaviour.
    ASSERT_TRUE(reply.contains("error")) << reply;
    EXPECT_EQ(reply["error"]["code"], GetParam().code);
    EXPECT_EQ(reply["error"]["message"], GetParam().message);
}

// The parameters are pasted in as raw JSON text, so the caller does the quoting: "[-1]" sends an
// array, "\"x\"" a string.
std::string request(const std::string& method, const std::string& params)
{
    return R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":)" + params + "}";
}

INSTANTIATE_TEST_SUITE_P(Table, RpcServiceErrorTest,
    ::testing::Values(ErrorCase{"FractionalCurrent", request("setCurrent", "[100.5]"), -32602,
                          "invalid parameter: must be integer, but is float for parameter 0"},
        ErrorCase{"WholeFloatCurrent", request("setCurrent", "[180.0]"), -32602,
            "invalid parameter: must be integer, but is float for parameter 0"},
        ErrorCase{"TwoCurrents", request("setCurrent", "[1,2]"), -32602,
            "invalid parameter: expected 1 argument(s), but found 2"},
        ErrorCase{"CurrentAboveIntRange", request("setCurrent", "[2147483648]"), -32602,
            "invalid parameter: exceeds value range of integer for parameter 0"},
        ErrorCase{"CurrentBelowIntRange", request("setCurrent", "[-2147483649]"), -32602,
            "invalid parameter: exceeds value range of integer for parameter 0"},
        ErrorCase{"NegativeCurrent", request("setCurrent", "[-1]"), -32602,
            "invalid parameter: exceeds value range of 0..550 for parameter 0"},
        ErrorCase{"CurrentAboveFullScale", request("setCurrent", "[551]"), -32602,
            "invalid parameter: exceeds value range of 0..550 for parameter 0"},
        ErrorCase{"VoltageAboveFullScale", request("setVoltage", "[51]"), -32602,
            "invalid parameter: exceeds value range of 0..50 for parameter 0"},
        ErrorCase{"NegativeSeparateVoltage", request("setVoltageSeparationModel", "[-1]"), -32602,
            "invalid parameter: exceeds value range of 0..50 for parameter 0"},
        ErrorCase{"HostWithoutPort", request("setHost", R"({"ip":"127.0.0.1"})"), -32602,
            "invalid parameter: missing named parameter \"port\""},
        ErrorCase{"HostPortAsString", request("setHost", R"(["127.0.0.1","30004"])"), -32602,
            "invalid parameter: must be integer, but is string for parameter \"port\""},
        ErrorCase{"HostNotAnAddress", request("setHost", R"(["controller\nforged line",30004])"), -32602,
            "invalid parameter: must be a dotted IPv4 address for parameter \"ip\""},
        ErrorCase{"HostPortZero", request("setHost", R"(["127.0.0.1",0])"), -32602,
            "invalid parameter: exceeds value range of 1..65535 for parameter \"port\""},
        ErrorCase{"WelderOctetTooLarge", request("setDeviceIpPort", R"(["10.0.0.256",502])"), -32602,
            "invalid parameter: must be a dotted IPv4 address for parameter \"ip\""},
        ErrorCase{"WelderThreeOctets", request("setDeviceIpPort", R"({"ip":"10.0.7","port":502})"), -32602,
            "invalid parameter: must be a dotted IPv4 address for parameter \"ip\""},
        ErrorCase{"WelderWithNul", request("setDeviceIpPort", R"(["10.0.0.7\u0000",502])"), -32602,
            "invalid parameter: must be a dotted IPv4 address for parameter \"ip\""},
        ErrorCase{"WelderPortAboveRange", request("setDeviceIpPort", R"(["10.0.0.7",65536])"), -32602,
            "invalid parameter: exceeds value range of 1..65535 for parameter \"port\""},
        ErrorCase{"VendorAsNumber", request("setVendorName", "[1]"), -32602,
            "invalid parameter: must be string, but is unsigned integer for parameter \"vendor_name\""},
        ErrorCase{"NamedForPositionalMethod", request("getHostIP", "{}"), -32602,
            "invalid parameter: procedure doesn't support named parameter"},
        ErrorCase{"UnknownMethod", request("getBaseInfo", "[]"), -32601, "method not found: getBaseInfo"},
        ErrorCase{"NoVersion", R"({"id":1,"method":"getHostIP"})", -32600,
            "invalid request: missing jsonrpc field set to \"2.0\""},
        ErrorCase{"ParamsAsString", request("getHostIP", "\"x\""), -32600,
            "invalid request: params field must be an array, object or null"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(RpcServiceTest, RefusedSetPointsReachNoWelder)
{
    // With this vendor the set points go to the direct driver, whose calls the trace records, so a
    // refused value that slipped through would show.
    ASSERT_EQ(call("setVendorName", {"AOTAI"})["result"], 0);
    for (const char* body : {R"([600])", R"([-1])", R"([180.5])"})
        EXPECT_TRUE(post(request("setCurrent", body)).contains("error")) << body;
    EXPECT_EQ(call("setCurrent", {200})["result"], 0);
    EXPECT_EQ(call("setVendorName", {"ArtenPlus350"})["result"], 0);
    // Counts over the suite's whole trace, so no other test of this suite may send a current of
    // 200 to the driver.
    EXPECT_EQ(trace.count("givenCurrent(200)"), 1u);
    // rfind with position 0 tests for a prefix. A givenCurrent with another value fails, for
    // example a 180 made by cutting 180.5 short.
    for (const auto& c : trace.calls())
        EXPECT_TRUE(c.rfind("givenCurrent", 0) != 0 || c == "givenCurrent(200)") << c;
}

// A switch-off in a batch goes first, on its own road, whatever the calls
// before it do and whatever time they spend; the batch's other calls follow
// in their order, and a switch-off behind a switch-on or a change of
// welder goes again in its place, so that the batch leaves what it says.
// Judged on the direct driver's welder. Before, a switch-off behind a
// reading that took the batch's 5 s was answered "batch time spent: call
// not run" and never carried out.
TEST_F(RpcServiceTest, ASwitchOffInABatchGoesFirstWhateverTheBatchsTime)
{
    struct Case
    {
        const char* what;
        json batch;
        bool timeSpent; // the batch's time spent before its first call
        std::vector<std::string> switched;
        // In the order of the batch's calls. A notification has no entry: the last case holds
        // three calls and expects two answers.
        json answers; // the results, or the error codes
    };
    const auto callOf = [](int id, const char* method, json params) {
        return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
    };
    const json arcOff = callOf(2, "setWeldingStatus", {2});
    // Behind a switch-on the trace reads stop, start, stop: the off goes ahead, the on runs in its
    // turn, then the off is repeated in its place, yet it has a single answer. With the time spent
    // the on is refused with -32000, so one stop is enough. An off that stands before the on is
    // not repeated. In the last case switching on the gas makes the arc's off go again too, not
    // just the gas's.
    const Case cases[] = {
        {"behind a reading", {callOf(1, "getCurrent", json::array()), arcOff}, false, {"stopWelding()"}, {-1.0, 0}},
        {"behind a reading, the time spent", {callOf(1, "getCurrent", json::array()), arcOff}, true, {"stopWelding()"},
            {-32000, 0}},
        {"behind a switch-on", {callOf(1, "setWeldingStatus", {1}), arcOff}, false,
            {"stopWelding()", "startWelding()", "stopWelding()"}, {0, 0}},
        {"behind a switch-on, the time spent", {callOf(1, "setWeldingStatus", {1}), arcOff}, true, {"stopWelding()"},
            {-32000, 0}},
        {"before a switch-on", {arcOff, callOf(3, "setWeldingStatus", {1})}, false, {"stopWelding()", "startWelding()"},
            {0, 0}},
        {"behind a selection of the welder", {callOf(1, "setVendorName", {"AOTAI"}), arcOff}, false,
            {"stopWelding()", "stopWelding()"}, {0, 0}},
        {"gas on, then arc and gas off",
            {callOf(1, "setGasStatus", {1}), arcOff, {{"jsonrpc", "2.0"}, {"method", "setGasStatus"}, {"params", {2}}}},
            false, {"stopWelding()", "stopGas()", "startGas()", "stopWelding()", "stopGas()"}, {0, 0}},
    };
    ASSERT_EQ(call("setVendorName", {"AOTAI"})["result"], 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zero means the time is used up before the first ordinary call. Set anew for each case,
        // so the value of the case before does not linger.
        service->SetBatchTime(c.timeSpent ? std::chrono::milliseconds(0) : jsonrpccxx::kMaxBatchTime);
        // The trace keeps growing over the suite; this index separates the batch's calls from
        // earlier ones.
        const std::size_t before = trace.calls().size();
        const json reply = post(c.batch.dump());
        const auto calls = trace.calls();
        std::vector<std::string> switched;
        // Keeps the starts and stops of arc and gas and drops other driver calls, such as those
        // made by a reading or by selecting the welder.
        for (std::size_t i = before; i < calls.size(); ++i)
            if (calls[i].find("Welding()") != std::string::npos || calls[i].find("Gas()") != std::string::npos)
                switched.push_back(calls[i]);
        EXPECT_EQ(switched, c.switched);
        json answers = json::array();
        for (const json& answer : reply)
            answers.push_back(answer.contains("result") ? answer["result"] : answer["error"]["code"]);
        EXPECT_EQ(answers, c.answers) << reply;
    }
    // The service is shared, so the usual batch time and vendor are restored for the tests that
    // follow.
    service->SetBatchTime(jsonrpccxx::kMaxBatchTime);
    EXPECT_EQ(call("setVendorName", {"ArtenPlus350"})["result"], 0);
}

TEST_F(RpcServiceTest, GarbageNotificationsAndBatches)
{
    const json parseError = post("{not json");
    EXPECT_EQ(parseError["error"]["code"], -32700);
    // The id of a text that does not parse cannot be known, so it is answered as null.
    EXPECT_EQ(parseError["id"], nullptr);
    EXPECT_TRUE(post(R"({"jsonrpc":"2.0","method":"testFunction","params":[1]})").is_null());
    const json batch = post("[" + request("testFunction", "[1]") + "," + request("testFunction", "[2]") + "]");
    // size() on an error object would count its keys, so the array is checked first.
    ASSERT_TRUE(batch.is_array());
    EXPECT_EQ(batch.size(), 2u);
}

TEST_F(RpcServiceTest, ASecondServiceOnTheSamePortServesNothing)
{
    DeviceOperationModel other(weld_agent::ControllerCredentials{"velk", "pw"});
    ::testing::internal::CaptureStdout();
    // Declared after its model, so it is destroyed before it.
    WeldAgentRpcService second(service->port(), other);
    EXPECT_FALSE(second.startListening());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "start startListening\n");
    EXPECT_EQ(call("testFunction", {1})["result"], 2); // the first one still answers
}

// The requests that run on workers of their own, however many callers hold
// the others: a switch-off of an output, as a call or a notification, on
// its own or in a batch.
TEST(WeldAgentRpcService, TellsASwitchOffFromOtherRequests)
{
    struct Case
    {
        const char* body;
        bool switchOff;
    };
    // In these rows a switch-off is an output method with an array of one integer that is not 1:
    // 2, 0 and -7 count, while 2.0, two values, a named parameter or none do not. robotReady with
    // 2 is no output. One switch-off is enough to mark a batch. Unfinished JSON and empty text
    // answer false instead of throwing.
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"setWeldingStatus","params":[2]})", true},
        {R"({"jsonrpc":"2.0","id":"a","method":"setGasStatus","params":[0]})", true},
        {R"({"jsonrpc":"2.0","method":"setInchingWireFeed","params":[2]})", true},
        {R"({"jsonrpc":"2.0","id":1,"method":"setReverseWireFeed","params":[-7]})", true},
        {R"({"jsonrpc":"2.0","id":1,"method":"setWeldingStatus","params":[1]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"setWeldingStatus","params":[2.0]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"setWeldingStatus","params":[2,3]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"setWeldingStatus","params":{"state":2}})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"setWeldingStatus"})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"robotReady","params":[2]})", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"getArcSuccessful","params":[]})", false},
        {R"([{"jsonrpc":"2.0","id":1,"method":"setWeldingStatus","params":[2]}])", true},
        {R"([{"jsonrpc":"2.0","id":1,"method":"getCurrent"},{"jsonrpc":"2.0","method":"setGasStatus","params":[2]}])",
            true},
        {R"([{"jsonrpc":"2.0","id":1,"method":"setGasStatus","params":[1]},{"jsonrpc":"2.0","id":2,"method":"getCurrent"}])",
            false},
        {R"([])", false},
        {R"({"jsonrpc":"2.0","id":1,"method":"setWeldingStatus","params":[2])", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeldAgentRpcService::isSwitchOff(c.body), c.switchOff) << c.body;
}

} // namespace
