// WeldDeviceRpcClient against a small JSON-RPC server on weld_agent's port
// (127.0.0.1:30303) and with nothing listening there.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <controller_sim_testing/child_process.h>
#include <gtest/gtest.h>
#include <jsonrpccxx/cpp_http_lib_server_connector.h>
#include <jsonrpccxx/json_rpc2_server.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/device_rpc_client.h"
#include "support/message_collector.h"

using jsonrpccxx::json;

namespace {

// Records every request and answers each method with the reply the test
// chose, or with a JSON-RPC error when it has none.
class ScriptedService : public jsonrpccxx::JsonRpc2Server
{
public:
    // Runs on the server's side while the test waits in the client. It records the request before
    // looking up a reply, so requests answered with an error are recorded too. A request without a
    // method is looked up as an empty name. The request must carry an id, which both kinds of
    // reply echo.
    std::string HandleRequest(const std::string& request) override
    {
        const json parsed = json::parse(request);
        // Held until the reply is built, because several callers can be served at once and all of
        // them append to requests.
        std::lock_guard<std::mutex> lock(mutex_);
        requests.push_back(parsed);
        const auto found = results.find(parsed.value("method", ""));
        if (found == results.end())
            return json{{"jsonrpc", "2.0"}, {"id", parsed["id"]},
                {"error", {{"code", -32601}, {"message", "method not found"}}}}
                .dump();
        return json{{"jsonrpc", "2.0"}, {"id", parsed["id"]}, {"result", found->second}}.dump();
    }

    // Returns a copy taken under the lock, so later requests cannot change it under the caller.
    // Before the first request it is a null value.
    json lastRequest()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests.empty() ? json() : requests.back();
    }

    // Replies by method name. Tests fill this directly, without the mutex, so do it while no
    // request is under way.
    std::map<std::string, json> results;
    // In order of arrival, and never cleared, so lastRequest still shows an older request if a
    // call fails to reach the server.
    std::vector<json> requests;

private:
    std::mutex mutex_;
};

class DeviceRpcClientTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against some
    // other process that holds the port.
    void SetUp() override { ASSERT_TRUE(listener.StartListening()) << "port 30303 is taken"; }

    ScriptedService service;
    // Declared after service because it keeps a reference to it: members are destroyed in reverse
    // order, so the server stops before the object that answers its requests goes away.
    jsonrpccxx::CppHttpLibServerConnector listener{service, 30303};
    // One instance serves the whole test program, so what it remembers carries over from one test
    // to the next.
    WeldDeviceRpcClient& client = WeldDeviceRpcClient::Instance();
};

TEST_F(DeviceRpcClientTest, SendsPositionalRequestsWithIdOne)
{
    service.results["setHost"] = 0;
    service.results["getHostPort"] = 30004;
    service.results["setPowerWorkingModel"] = 0;
    service.results["setVendorName"] = 0;

    EXPECT_EQ(client.setHost("127.0.0.1", 30004), 0);
    // Compares the whole request, so an extra or missing member fails as well; the order of
    // members in the text does not matter.
    EXPECT_EQ(service.lastRequest(),
        json::parse(R"({"jsonrpc":"2.0","id":1,"method":"setHost","params":["127.0.0.1",30004]})"));
    EXPECT_EQ(client.getHostPort(), 30004);
    // A call without arguments still sends params, as an empty array.
    EXPECT_EQ(service.lastRequest()["params"], json::array());
    client.setPowerWorkingModel(1, 4);
    EXPECT_EQ(service.lastRequest()["params"], json::parse("[1,4]"));
    client.setVendorName("AOTAI");
    EXPECT_EQ(service.lastRequest()["params"], json::parse(R"(["AOTAI"])"));
}

TEST_F(DeviceRpcClientTest, ConvertsResults)
{
    service.results["getCurrent"] = 180.5;
    // An integer in the JSON on purpose: the client must take it as the double 20.0.
    service.results["getVoltage"] = 20;
    service.results["getVendorName"] = "ArtenPlus350";
    service.results["supportedVendors"] = {"b", "a"};
    // A value other than 0 shows that the service's number is handed on unchanged.
    service.results["setInchingWireFeed"] = 6;
    service.results["getArcSuccessful"] = 1.9; // a fraction is cut off
    EXPECT_DOUBLE_EQ(client.getCurrent(), 180.5);
    EXPECT_DOUBLE_EQ(client.getVoltage(), 20.0);
    EXPECT_EQ(client.getVendorName(), "ArtenPlus350");
    EXPECT_EQ(client.supportedVendors(), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(client.setInchingWireFeed(1), 6);
    EXPECT_EQ(client.getArcSuccessful(), 1);
}

// Each operation with the fallback it answers on any failure.
struct Operation
{
    const char* name;
    // Wraps the result in json so that strings, sets, ints and doubles can share one table and one
    // comparison.
    std::function<json(WeldDeviceRpcClient&)> run;
    json fallback;
};

// The table used by the tests of error replies, wrong types and a missing service, so a new client
// operation needs a row here to be covered by them. Fallbacks depend on the result: empty text, an
// empty list, 0.0 for the two measured values and -3 for the int results, except
// setVoltageSeparationModel, which answers -1.
const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all = {
        {"getBaseInfo", [](WeldDeviceRpcClient& c) { return json(c.getBaseInfo()); }, ""},
        {"getVendorName", [](WeldDeviceRpcClient& c) { return json(c.getVendorName()); }, ""},
        {"getHostIP", [](WeldDeviceRpcClient& c) { return json(c.getHostIP()); }, ""},
        {"getDeviceIP", [](WeldDeviceRpcClient& c) { return json(c.getDeviceIP()); }, ""},
        {"supportedVendors", [](WeldDeviceRpcClient& c) { return json(c.supportedVendors()); }, json::array()},
        {"setVendorName", [](WeldDeviceRpcClient& c) { return json(c.setVendorName("x")); }, -3},
        {"setHost", [](WeldDeviceRpcClient& c) { return json(c.setHost("127.0.0.1", 1)); }, -3},
        {"getHostPort", [](WeldDeviceRpcClient& c) { return json(c.getHostPort()); }, -3},
        {"setDeviceIpPort", [](WeldDeviceRpcClient& c) { return json(c.setDeviceIpPort("a", 1)); }, -3},
        {"getDevicePort", [](WeldDeviceRpcClient& c) { return json(c.getDevicePort()); }, -3},
        {"robotReady", [](WeldDeviceRpcClient& c) { return json(c.robotReady(1)); }, -3},
        {"setWeldingStatus", [](WeldDeviceRpcClient& c) { return json(c.setWeldingStatus(1)); }, -3},
        {"resetAddrToZero", [](WeldDeviceRpcClient& c) { return json(c.resetAddrToZero(2)); }, -3},
        {"setGasStatus", [](WeldDeviceRpcClient& c) { return json(c.setGasStatus(1)); }, -3},
        {"setInchingWireFeed", [](WeldDeviceRpcClient& c) { return json(c.setInchingWireFeed(1)); }, -3},
        {"setReverseWireFeed", [](WeldDeviceRpcClient& c) { return json(c.setReverseWireFeed(1)); }, -3},
        {"errReset", [](WeldDeviceRpcClient& c) { return json(c.errReset(1)); }, -3},
        {"addAllModbusSignal", [](WeldDeviceRpcClient& c) { return json(c.addAllModbusSignal()); }, -3},
        {"getArcSuccessful", [](WeldDeviceRpcClient& c) { return json(c.getArcSuccessful()); }, -3},
        {"getInWeldingStatus", [](WeldDeviceRpcClient& c) { return json(c.getInWeldingStatus()); }, -3},
        {"getCommunicationReady", [](WeldDeviceRpcClient& c) { return json(c.getCommunicationReady()); }, -3},
        {"deleteAllModbusSignal", [](WeldDeviceRpcClient& c) { return json(c.deleteAllModbusSignal()); }, -3},
        {"setPowerWorkingModel", [](WeldDeviceRpcClient& c) { return json(c.setPowerWorkingModel(1, 4)); }, -3},
        {"setCurrent", [](WeldDeviceRpcClient& c) { return json(c.setCurrent(100)); }, -3},
        {"setVoltage", [](WeldDeviceRpcClient& c) { return json(c.setVoltage(20)); }, -3},
        {"setVoltageSeparationModel", [](WeldDeviceRpcClient& c) { return json(c.setVoltageSeparationModel(20)); }, -1},
        {"getCurrent", [](WeldDeviceRpcClient& c) { return json(c.getCurrent()); }, 0.0},
        {"getVoltage", [](WeldDeviceRpcClient& c) { return json(c.getVoltage()); }, 0.0},
    };
    return all;
}

TEST_F(DeviceRpcClientTest, ErrorRepliesGiveTheFallbacks)
{
    // No results are set, so the service answers each call with error -32601.
    for (const auto& operation : operations()) {
        EXPECT_EQ(operation.run(client), operation.fallback) << operation.name;
        // The method name is the operation's own name.
        EXPECT_EQ(service.lastRequest()["method"], operation.name);
    }
}

TEST_F(DeviceRpcClientTest, ResultsOfTheWrongTypeGiveTheFallbacks)
{
    // An empty object is neither a number, a text nor a list, so one reply is wrong for all the
    // operations.
    for (const auto& operation : operations())
        service.results[operation.name] = json::object();
    for (const auto& operation : operations())
        EXPECT_EQ(operation.run(client), operation.fallback) << operation.name;
    service.results["getCurrent"] = nullptr;
    service.results["getVendorName"] = 5;
    // The reply is a list as expected, but its elements are numbers, not texts; the client must
    // give the empty set, not part of the list.
    service.results["supportedVendors"] = {1, 2};
    EXPECT_EQ(client.getCurrent(), 0.0);
    EXPECT_EQ(client.getVendorName(), "");
    EXPECT_TRUE(client.supportedVendors().empty());
}

TEST_F(DeviceRpcClientTest, ConcurrentCallersAreAllAnswered)
{
    service.results["getCurrent"] = 12.5;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each comparison adds 1 or 0, and a failed call gives 0.0 and adds nothing, so 4
            // threads with 50 calls each must reach exactly 200.
            for (int i = 0; i < 50; ++i)
                answered += WeldDeviceRpcClient::Instance().getCurrent() == 12.5;
        });
    // The threads use answered by reference, so they must have ended before it is read and before
    // it goes out of scope.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(answered, 200);
}

TEST(DeviceRpcClientWithoutService, EveryOperationAnswersItsFallback)
{
    // A weld_agent of another run may still be on its way out.
    ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)))
        << "port 30303 stays taken";
    auto& client = WeldDeviceRpcClient::Instance();
    for (const auto& operation : operations())
        EXPECT_EQ(operation.run(client), operation.fallback) << operation.name;
}

TEST(DeviceRpcClientWithWeldAgent, TalksToTheRealService)
{
    // A password no controller accepts: should a simulator of another run be
    // listening, this weld_agent still stays without a controller and leaves
    // that simulator's signals alone.
    controller_sim_testing::ChildProcess agent(
        {"weld_agent", {"30303"}, {{"WELD_CONTROLLER_PASSWORD", "accepted-by-no-controller"}}, ""});
    // Must come before the start: otherwise waitForPort below could succeed on another process
    // that still holds the port.
    ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)))
        << "port 30303 stays taken";
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;
    // A started process does not listen at once, so the calls wait until the port opens.
    ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(30303, std::chrono::seconds(10)));
    auto& client = WeldDeviceRpcClient::Instance();
    EXPECT_EQ(client.supportedVendors(), (std::set<std::string>{"ArtenPlus350"}));
    EXPECT_EQ(client.getBaseInfo(), ""); // not served: -32601
    EXPECT_EQ(client.getVendorName(), "ArtenPlus350");
    EXPECT_EQ(client.getHostIP(), "127.0.0.1");
    EXPECT_EQ(client.getHostPort(), 30004);
    // The -1 comes from the service itself, as the client's own fallback here is -3. The refused
    // name also clears the selected vendor, which is why the next read is empty and setCurrent
    // finds no protocol.
    EXPECT_EQ(client.setVendorName("Atsen 350"), -1);
    EXPECT_EQ(client.getVendorName(), "");
    EXPECT_EQ(client.setCurrent(100), 1); // no protocol selected
    EXPECT_EQ(client.setCurrent(600), -3); // refused by the service: the fallback
    // For this operation -1 is also the client's fallback, so the check cannot tell a refusal by
    // the service from a failed call.
    EXPECT_EQ(client.setVoltageSeparationModel(60), -1);
    EXPECT_EQ(client.setVendorName("ArtenPlus350"), 0);
    EXPECT_EQ(client.setVoltageSeparationModel(20), -1); // no controller here
    // Here -1.0 does prove an answer from the service, since the fallback for getCurrent is 0.0.
    EXPECT_EQ(client.getCurrent(), -1.0);
    agent.kill();
}

// A weld_agent that hangs: its port is bound and listening but nobody
// accepts or answers. With `backlogFull` the kernel's queue of pending
// connections is filled first, so that a new connection is not even
// completed.
class HungService
{
public:
    // Listens but never calls accept. The kernel completes a connection by itself while the queue
    // has room, so without backlogFull a client connects and then waits for a reply; with it the
    // client is held while connecting. A constructor cannot return a failure, so callers must
    // check bound() first.
    explicit HungService(bool backlogFull)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        // Lets bind succeed although closed connections from earlier tests on this port may still
        // linger in the TIME_WAIT state.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(30303);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The shortest queue is asked for, so that a few connections fill it. If bind fails,
        // listen is not tried and bound_ stays false.
        bound_
            = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(listener_, 0) == 0;
        for (int i = 0; backlogFull && bound_ && i < 4; ++i) {
            // Non-blocking, because once the queue is full a blocking connect would hold up the
            // test itself. The result of connect is ignored: some attempts are expected to remain
            // incomplete.
            const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            // Kept open until the destructor runs, so that the queue stays occupied for as long as
            // the service exists.
            fillers_.push_back(filler);
        }
    }
    // Frees the port, which the next case in the loop binds again.
    ~HungService()
    {
        for (int filler : fillers_)
            close(filler);
        close(listener_);
    }
    bool bound() const { return bound_; }

private:
    int listener_ = -1;
    bool bound_ = false;
    std::vector<int> fillers_;
};

TEST(DeviceRpcClientWithHungService, CallsGiveUpWithinTheTimeOut)
{
    ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)))
        << "port 30303 stays taken";
    struct Case
    {
        const char* name;
        bool backlogFull;
    };
    for (const Case& c : {Case{"accepts and never answers", false}, Case{"never accepts", true}}) {
        // Declared before the future below, so it is destroyed after it. The destructor of a
        // future from std::async waits for its call, so the port stays hung until the call has
        // ended, even when an assertion leaves the test early.
        HungService service(c.backlogFull);
        ASSERT_TRUE(service.bound()) << c.name;
        const auto started = std::chrono::steady_clock::now();
        // Made on another thread so that the test can limit its wait; a direct call that never
        // returned would hang the whole run.
        auto call = std::async(std::launch::async, [] { return WeldDeviceRpcClient::Instance().setWeldingStatus(0); });
        // Far more than the time-out, far less than the HTTP library's defaults
        // (5 s to read, 300 s to connect).
        ASSERT_EQ(
            call.wait_for(WeldDeviceRpcClient::timeout + std::chrono::milliseconds(2500)), std::future_status::ready)
            << c.name << ": the caller is still held";
        EXPECT_EQ(call.get(), -3) << c.name;
        // The lower bound rules out a quick failure such as a refused connection, which would also
        // give -3. Together with the wait above, the call must end between 100 ms before the
        // time-out and about 2500 ms after it.
        EXPECT_GE(
            std::chrono::steady_clock::now() - started, WeldDeviceRpcClient::timeout - std::chrono::milliseconds(100))
            << c.name << ": gave up before its time-out";
    }
}

TEST(DeviceRpcClientOutage, IsLoggedOnceUntilTheServiceAnswersAgain)
{
    // Declared before the listeners because each of them refers to it, and it keeps its replies
    // while they come and go.
    ScriptedService service;
    service.results["getCurrent"] = 1.5;
    auto& client = WeldDeviceRpcClient::Instance();
    // A server for each stretch of the service being up.
    const auto up = [&service] {
        auto listener = std::make_unique<jsonrpccxx::CppHttpLibServerConnector>(service, 30303);
        EXPECT_TRUE(listener->StartListening()) << "port 30303 is taken";
        return listener;
    };
    auto listener = up();
    // The client is shared with earlier tests, which may have left it in an outage. A successful
    // call ends that, and it is made before warnings are collected so that the count starts from a
    // known state.
    ASSERT_EQ(client.getCurrent(), 1.5);
    test_support::MessageCollector warnings(test_support::MessageCollector::warnings());

    // Destroying the connector stops the server, which is how the outage begins.
    listener.reset();
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_EQ(client.getCurrent(), 0.0);
    // Fatal on purpose, since the next line reads the first message and needs it to exist.
    ASSERT_EQ(warnings.messages().size(), 1) << warnings.joined();
    EXPECT_TRUE(warnings.messages()[0].startsWith("weld_agent does not answer on port 30303")) << warnings.joined();

    // An error reply is an answer: the caller's business, not an outage.
    listener = up();
    // No reply is set for getVendorName, so the service sends an error and the client gives its
    // fallback. This must add no warning.
    EXPECT_EQ(client.getVendorName(), "");
    EXPECT_EQ(client.getCurrent(), 1.5);
    listener.reset();
    // The second outage is met by a different operation. Its two failed calls add one warning to
    // the one from before, which makes the 2 expected below.
    EXPECT_EQ(client.getVoltage(), 0.0);
    EXPECT_EQ(client.getVoltage(), 0.0);
    EXPECT_EQ(warnings.messages().size(), 2) << "a new outage is logged again";
}

} // namespace
