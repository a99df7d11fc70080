#pragma once

// A stand-in for a controller's SDK port whose answers a test writes: it
// speaks the SDK's JSON-RPC over HTTP on 127.0.0.1 (plain calls and the
// batches a client hands over), answers each call by the test's script,
// and records what it was sent. For answers the simulator never gives:
// ones the SDK cannot read.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>

namespace test_support {

class ScriptedController
{
public:
    using json = nlohmann::json;
    // One call's reply without "jsonrpc" and "id": {"result": ...} or
    // {"error": ...}. `inBatch`: the call came in a batch.
    using Script = std::function<json(const std::string& method, const json& params, bool inBatch)>;

    // What a controller that takes everything answers: enough for a client
    // to connect, log in and find the robot, and 0 for any other call.
    static json takesEverything(const std::string& method, const json&, bool)
    {
        if (method == "hello")
            return {{"result", {{"version", "2.3"}}}};
        if (method == "login")
            return {{"result", {{"session", "scripted-session"}}}};
        if (method == "ping")
            return {{"result", {{"logged_in", true}}}};
        if (method == "getRobotNames")
            return {{"result", json::array({"rob1"})}};
        if (method == "getRuntimeStatus")
            return {{"result", 6}};
        if (method == "modbusGetSignalNames")
            return {{"result", json::array()}};
        return {{"result", 0}};
    }

    explicit ScriptedController(Script script = takesEverything)
        : script_(std::move(script))
    {
        // A controller a test stopped may have left its port's connections
        // waiting out their close: the port is taken over all the same.
        server_.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        });
        server_.Post("/jsonrpc", [this](const httplib::Request& request, httplib::Response& response) {
            response.set_content(answer(request.body), "application/json");
        });
    }
    ~ScriptedController()
    {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    ScriptedController(const ScriptedController&) = delete;
    ScriptedController& operator=(const ScriptedController&) = delete;

    // Listens on the port; false when it cannot.
    bool start(int port)
    {
        if (!server_.bind_to_port("127.0.0.1", port))
            return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Until then a stop would not reach it.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server_.is_running();
    }

    void setScript(Script script)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        script_ = std::move(script);
    }

    // Every request body received, oldest first (a batch as one array).
    std::vector<json> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

    // How many batches held a call of `method`.
    std::size_t batchesWith(const std::string& method) const
    {
        std::size_t count = 0;
        for (const json& body : received())
            if (body.is_array())
                for (const json& call : body)
                    if (call.value("method", std::string()) == method) {
                        ++count;
                        break;
                    }
        return count;
    }

private:
    std::string answer(const std::string& body)
    {
        const json request = json::parse(body, nullptr, false);
        Script script;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(request);
            script = script_;
        }
        const auto reply = [&](const json& call, bool inBatch) {
            json answer = script(call.value("method", std::string()), call.value("params", json::array()), inBatch);
            answer["jsonrpc"] = "2.0";
            answer["id"] = call.value("id", json());
            return answer;
        };
        if (request.is_array()) {
            json replies = json::array();
            for (const json& call : request)
                replies.push_back(reply(call, true));
            return replies.dump();
        }
        return request.is_object() ? reply(request, false).dump() : std::string("{}");
    }

    httplib::Server server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    Script script_;
    std::vector<json> received_;
};

} // namespace test_support
