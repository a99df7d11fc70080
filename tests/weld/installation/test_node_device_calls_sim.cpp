// What the installation node asks of weld_agent, request by request: a
// small JSON-RPC server on weld_agent's port stands in for it and records
// every method with its parameters. The node is given a plug-in folder
// without weld_agent, so the stand-in is the only one listening.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "test_node_host.h"

using namespace node_test;
using nlohmann::json;

namespace {

struct Request
{
    std::string method;
    json params;
    qint64 atMilliseconds;

    bool operator==(const Request& other) const { return method == other.method && params == other.params; }
};

std::ostream& operator<<(std::ostream& out, const Request& request)
{
    return out << request.method << request.params.dump();
}

// Answers every call with 0, "getCurrent" and "getVoltage" with fixed
// readings, and remembers the calls in order.
class RecordingDeviceService
{
public:
    static constexpr double current = 123.5;
    static constexpr double voltage = 21.25;

    // `selectionAnswerMs`: how long setVendorName waits before it answers,
    // as weld_agent does while its switch-off of the welder left waits for
    // a controller that stands still.
    explicit RecordingDeviceService(int selectionAnswerMs = 0)
    {
        m_clock.start();
        // Address reuse lets the stand-in follow a weld_agent whose closed
        // connections still linger, while a listening one still keeps it out.
        m_server.set_socket_options([](socket_t socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        });
        m_server.Post("/jsonrpc", [this, selectionAnswerMs](const httplib::Request& http, httplib::Response& reply) {
            const json request = json::parse(http.body);
            const std::string method = request.value("method", "");
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back({method, request.value("params", json::array()), m_clock.elapsed()});
            }
            json result = 0;
            if (method == "setVendorName") {
                std::this_thread::sleep_for(std::chrono::milliseconds(selectionAnswerMs));
                // As weld_agent: its protocol and the direct driver only.
                const json params = request.value("params", json::array());
                const json vendor = params.empty() ? json() : params[0];
                result = vendor == "AOTAI" || vendor == "ArtenPlus350" ? 0 : -1;
                ++m_selectionsAnswered;
            } else if (method == "getCurrent") {
                result = current;
            } else if (method == "getVoltage") {
                result = voltage;
            }
            reply.set_content(
                json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", result}}.dump(), "application/json");
        });
    }

    ~RecordingDeviceService() { stop(); }

    void stop()
    {
        m_server.stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // False when another weld_agent (or stand-in) already holds the port.
    bool start()
    {
        if (!m_server.bind_to_port("127.0.0.1", 30303)) {
            return false;
        }
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        return waitFor([this] { return m_server.is_running(); }, 3000);
    }

    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
        m_selectionsAnswered = 0;
    }

    int selectionsAnswered() const { return m_selectionsAnswered; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::atomic<int> m_selectionsAnswered{0};
    QElapsedTimer m_clock;
};

class NodeDeviceCallsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(service.start()) << "port 30303 is taken: another weld_agent runs"; }

    RecordingDeviceService service;
    NodeHost host;
};

} // namespace

TEST_F(NodeDeviceCallsTest, EachWrapperSendsItsMethodsInOrder)
{
    WeldInstallationNode& node = *host.node;
    const struct
    {
        const char* what;
        std::function<void()> call;
        std::vector<Request> expected;
    } cases[] = {
        {"fault reset", [&] { EXPECT_EQ(node.errClear(), 0); },
            {{"resetAddrToZero", {2}, 0}, {"robotReady", {1}, 0}, {"errReset", {1}, 0}}},
        {"arc on", [&] { node.modbusWeldingMachineCommunication(1, true); }, {{"setWeldingStatus", {1}, 0}}},
        {"arc off", [&] { node.modbusWeldingMachineCommunication(1, false); }, {{"setWeldingStatus", {2}, 0}}},
        {"gas off", [&] { node.modbusWeldingMachineCommunication(2, false); }, {{"setGasStatus", {2}, 0}}},
        {"inching on", [&] { node.modbusWeldingMachineCommunication(3, true); }, {{"setInchingWireFeed", {1}, 0}}},
        {"reverse feed off", [&] { node.modbusWeldingMachineCommunication(4, false); },
            {{"setReverseWireFeed", {2}, 0}}},
        {"code 5", [&] { node.modbusWeldingMachineCommunication(5, true); }, {}},
        {"code 0", [&] { node.modbusWeldingMachineCommunication(0, true); }, {}},
        {"current", [&] { node.setCurrentToModbus(12); }, {{"setCurrent", {12}, 0}}},
        {"voltage", [&] { node.setVoltageToModbus(25); }, {{"setVoltageSeparationModel", {25}, 0}}},
        {"voltage in fractions", [&] { node.setVoltageToModbus(22.5); }, {{"setVoltageSeparationModel", {22.5}, 0}}},
        {"unified mode",
            [&] {
                node.workingModeIndex = 0;
                node.workingmode();
            },
            {{"setPowerWorkingModel", {0, 0}, 0}}},
        {"separate mode",
            [&] {
                node.workingModeIndex = 1;
                node.workingmode();
            },
            {{"setPowerWorkingModel", {1, 4}, 0}}},
        {"any non-zero mode is separate",
            [&] {
                node.workingModeIndex = 3;
                node.workingmode();
            },
            {{"setPowerWorkingModel", {1, 4}, 0}}},
        {"machine name", [&] { node.updateEquipmentName("Ehave2"); }, {{"setVendorName", {"Ehave2"}, 0}}},
        {"current read-back", [&] { EXPECT_DOUBLE_EQ(node.getCurrentInModbus(), RecordingDeviceService::current); },
            {{"getCurrent", json::array(), 0}}},
        {"voltage read-back", [&] { EXPECT_DOUBLE_EQ(node.getVoltageInModbus(), RecordingDeviceService::voltage); },
            {{"getVoltage", json::array(), 0}}},
    };
    for (const auto& c : cases) {
        service.clear();
        c.call();
        EXPECT_EQ(service.requests(), c.expected) << c.what;
    }
    EXPECT_EQ(std::string(node.selectWeldingMachineName), "Ehave2") << "the name is stored as well";
}

const Request kDirectDriverSelection{"setVendorName", {"AOTAI"}, 0};

// The direct driver is selected at once; once weld_agent has taken it
// (answered 0), nothing more is sent. A stored name a user takes for
// "AOTAI" (its case or its spaces apart) is that machine: weld_agent is
// given the name it knows, and the installation keeps the built-in
// spelling, which Save stores. Before, "aotai" left weld_agent with its
// Modbus welder while the user had chosen the direct driver.
TEST_F(NodeDeviceCallsTest, DirectDriverVendorIsSelectedAtOnce)
{
    for (const char* name : {"AOTAI", "aotai", " AOTAI", "AOTAI ", "aOtAi"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        host.node->selectWeldingMachineName = std::string(name);
        service.clear();
        host.makeNode("/nonexistent/weld.so");
        EXPECT_EQ(service.requests(), std::vector<Request>{kDirectDriverSelection})
            << "the first selection goes out from the constructor";
        EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), "AOTAI");
        EXPECT_TRUE(host.node->drivesWelderDirectly());
        waitFor([] { return false; }, 1000);
        EXPECT_EQ(service.requests().size(), 1u) << "weld_agent took the vendor: no more calls";
    }
}

// weld_agent comes up after the installation, as it does when the
// installation starts it: the selection made at once finds nobody
// listening, and the node selects again, without holding up the
// constructor (the GUI thread), until weld_agent takes it.
TEST_F(NodeDeviceCallsTest, DirectDriverVendorIsSelectedOnceWeldAgentAnswers)
{
    host.node->selectWeldingMachineName = std::string("AOTAI");
    service.stop();
    host.makeNode("/nonexistent/weld.so");
    waitFor([] { return false; }, 500);
    RecordingDeviceService late;
    ASSERT_TRUE(late.start());
    ASSERT_TRUE(waitFor([&] { return !late.requests().empty(); }, 4000)) << "no selection after the first";
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(late.requests(), std::vector<Request>{kDirectDriverSelection});
}

// weld_agent carries out every selection it gets, answered or not, and
// each one ends a run under way (the direct driver's welder made anew):
// one that reached it is never sent again, however late its answer comes
// (beside a controller that stands still, many seconds after the client's
// usual 2 s). The answer is waited for and taken all the same. Before, the
// selection went again every 200 ms once 2 s had passed without an answer.
TEST_F(NodeDeviceCallsTest, ASelectionAnsweredLateIsMadeOnce)
{
    service.stop();
    RecordingDeviceService late(3000);
    ASSERT_TRUE(late.start());
    const struct
    {
        const char* what;
        std::function<void()> select;
        std::optional<std::string> withoutWelder; // once answered
    } cases[] = {
        {"the direct driver's at the start",
            [&] {
                host.model->set("selectWeldingMachineName", std::string("AOTAI"));
                host.makeNode("/nonexistent/weld.so");
            },
            std::nullopt},
        {"a machine picked that weld_agent refuses", [&] { host.node->updateEquipmentName("Ehave2"); }, "Ehave2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        late.clear();
        c.select();
        // The answer comes past the client's usual 2 s: a selection made
        // again after them has come by then.
        ASSERT_TRUE(waitFor([&] { return late.selectionsAnswered() > 0; }, 10000));
        EXPECT_TRUE(waitFor([&] { return host.node->machineWithoutWelder() == c.withoutWelder; }, 3000))
            << "the late answer is taken";
        const std::vector<Request> requests = late.requests();
        EXPECT_EQ(std::count_if(
                      requests.begin(), requests.end(), [](const Request& r) { return r.method == "setVendorName"; }),
            1)
            << ::testing::PrintToString(requests);
    }
}

TEST_F(NodeDeviceCallsTest, NoSelectionForOtherNamesAfterAnotherMachineOrAfterTheNodeIsGone)
{
    // Names of their own: more than "AOTAI", or its letters parted.
    for (const char* name : {"AOTAI 2", "AO TAI"}) {
        host.node->selectWeldingMachineName = std::string(name);
        service.clear();
        host.makeNode("/nonexistent/weld.so");
        waitFor([] { return false; }, 1000);
        EXPECT_TRUE(service.requests().empty()) << name;
        EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), name);
    }

    // weld_agent is not listening yet while the installation goes, or while
    // the user picks another machine: when it comes up, nobody selects the
    // direct driver in it.
    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"node gone", [&] { host.node.reset(); }},
        {"another machine picked", [&] { host.node->updateEquipmentName("Ehave2"); }},
    };
    service.stop();
    for (const Case& c : cases) {
        host.model->set("selectWeldingMachineName", std::string("AOTAI"));
        host.makeNode("/nonexistent/weld.so");
        c.meanwhile();
        RecordingDeviceService late;
        ASSERT_TRUE(late.start());
        waitFor([] { return false; }, 1000);
        for (const Request& request : late.requests())
            EXPECT_FALSE(request == kDirectDriverSelection) << c.what;
    }
}
