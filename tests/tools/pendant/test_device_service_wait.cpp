// The wait before a run for the device service its script calls: ready only
// when weld_agent has logged into the controller and, for an installation
// that names the direct driver, has taken its selection; otherwise it says
// why, and it can be cancelled.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "device_service_wait.h"

namespace {

using namespace std::chrono_literals;

// Answers "isHostAccesible" and "setVendorName" as it is told, on a free
// port of its own, and counts the selections.
class StandInService
{
public:
    StandInService()
    {
        m_server.Post("/jsonrpc", [this](const httplib::Request& http, httplib::Response& reply) {
            const nlohmann::json request = nlohmann::json::parse(http.body);
            const std::string method = request.value("method", std::string());
            nlohmann::json result = 0;
            if (method == "isHostAccesible") {
                result = loggedIn.load();
            } else if (method == "setVendorName") {
                result = selectionAnswer.load();
                ++selections;
            }
            reply.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", result}}.dump(),
                "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop before it serves would not end it.
        while (!m_server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~StandInService()
    {
        m_server.stop();
        m_thread.join();
    }

    std::string script() const
    {
        return "local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:" + std::to_string(m_port)
            + "/jsonrpc')\n";
    }

    std::atomic<bool> loggedIn{true};
    std::atomic<int> selectionAnswer{0};
    std::atomic<int> selections{0};

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST(DeviceServiceWait, ReadyOnlyWhenLoggedInAndDrivingTheWelderTheInstallationNames)
{
    struct Case
    {
        const char* name;
        bool loggedIn;
        int selectionAnswer;
        bool directDriver;
        std::string problem;
    };
    const Case cases[] = {
        {"Modbus welder: no selection asked", true, -1, false, ""},
        {"direct driver taken", true, 0, true, ""},
        {"not logged in", false, 0, false, "weld_agent has not logged into the controller (waited 300 ms)"},
        {"direct driver not taken", true, -1, true,
            "weld_agent has not taken the welder the installation names (\"AOTAI\"): it answered -1 (waited 300 ms)"},
    };
    StandInService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.loggedIn = c.loggedIn;
        service.selectionAnswer = c.selectionAnswer;
        service.selections = 0;
        DeviceServiceWait wait(service.script(), c.directDriver, 300ms);
        wait.waitUntilDone();
        EXPECT_EQ(wait.problem(), c.problem);
        EXPECT_FALSE(wait.cancelled());
        if (!c.directDriver) {
            EXPECT_EQ(service.selections, 0) << "a Modbus welder's vendor was touched";
        }
    }
}

TEST(DeviceServiceWait, NothingToWaitForWithoutAProxyAndNobodyAnsweringIsSaid)
{
    DeviceServiceWait none("sleep(1)\n", true, 0ms);
    EXPECT_TRUE(none.done());
    EXPECT_EQ(none.problem(), "");

    std::string script;
    {
        StandInService gone;
        script = gone.script();
    }
    DeviceServiceWait nobody(script, false, 300ms);
    nobody.waitUntilDone();
    EXPECT_NE(nobody.problem().find("weld_agent does not answer on 127.0.0.1:"), std::string::npos) << nobody.problem();
}

TEST(DeviceServiceWait, ACancelEndsTheWait)
{
    StandInService service;
    service.loggedIn = false;
    DeviceServiceWait wait(service.script(), false, 60s);
    EXPECT_FALSE(wait.done());
    wait.cancel();
    wait.waitUntilDone();
    EXPECT_TRUE(wait.cancelled());
    EXPECT_FALSE(wait.problem().empty());
}

} // namespace
