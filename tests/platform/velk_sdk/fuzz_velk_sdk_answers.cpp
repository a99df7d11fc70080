// Fuzz target: what a controller answers the SDK. The input names, line by
// line, the answer body to the requests of one method ("login {...}", the
// batches a client hands over as "batch [...]"; "{{id}}" stands for the
// request's id, "{{id+1}}" and "{{id+2}}" for the next calls' of a batch);
// other methods get a controller's plain answer. A client then connects,
// logs in, reads, writes, hands a switch-off over and connects anew, as
// weld_agent does. Whatever the answers hold, the SDK tells a failure as its
// result code or a VelkException: any other exception ends the process.

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "velk_sdk/velk_sdk.h"

namespace {

using json = nlohmann::json;
using tesk::common_interface::VelkException;

class FuzzedController
{
public:
    FuzzedController()
    {
        server_.Post("/jsonrpc", [this](const httplib::Request& request, httplib::Response& response) {
            response.set_content(answer(request.body), "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FuzzedController()
    {
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }

    void take(const std::string& input)
    {
        std::map<std::string, std::string> answers;
        std::size_t at = 0;
        while (at < input.size()) {
            std::size_t end = input.find('\n', at);
            if (end == std::string::npos)
                end = input.size();
            const std::string line = input.substr(at, end - at);
            const std::size_t space = line.find(' ');
            if (space != std::string::npos)
                answers[line.substr(0, space)] = line.substr(space + 1);
            at = end + 1;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        answers_ = std::move(answers);
    }

private:
    static std::string plainAnswer(const std::string& method, const json& id)
    {
        json result = 0;
        if (method == "hello")
            result = {{"version", "2.3"}};
        else if (method == "login")
            result = {{"session", "fuzzed-session"}};
        else if (method == "ping")
            result = {{"logged_in", true}};
        else if (method == "getRobotNames")
            result = json::array({"rob1"});
        else if (method == "modbusGetSignalNames")
            result = json::array({"STARTWELDING"});
        return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}.dump();
    }

    static void replace(std::string& text, const std::string& what, const std::string& with)
    {
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
            text.replace(at, what.size(), with);
    }

    std::string answer(const std::string& body)
    {
        const json request = json::parse(body, nullptr, false);
        const bool batch = request.is_array();
        const json first = batch && !request.empty() ? request[0] : request;
        const std::string method
            = batch ? std::string("batch") : (first.is_object() ? first.value("method", std::string()) : std::string());
        const long long id = first.is_object() && first.contains("id") && first["id"].is_number_integer()
            ? first["id"].get<long long>()
            : 0;
        std::string text;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto scripted = answers_.find(method);
            if (scripted != answers_.end())
                text = scripted->second;
        }
        if (text.empty()) {
            if (!batch)
                return plainAnswer(method, id);
            std::string replies = "[";
            for (const json& call : request)
                replies += (replies.size() > 1 ? "," : "")
                    + plainAnswer(call.is_object() ? call.value("method", std::string()) : std::string(),
                        call.is_object() ? call.value("id", json()) : json());
            return replies + "]";
        }
        replace(text, "{{id+1}}", std::to_string(id + 1));
        replace(text, "{{id+2}}", std::to_string(id + 2));
        replace(text, "{{id}}", std::to_string(id));
        return text;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
};

// A call that may fail only as the SDK says it fails.
template <typename Call>
void expectOnlyVelkFailures(const char* what, Call call)
{
    try {
        call();
    } catch (const VelkException&) {
        // The SDK's own way to say a request failed.
    } catch (const std::exception& e) {
        std::cerr << "fuzz: " << what << " threw " << e.what() << "\n";
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzedController controller;
    controller.take(std::string(reinterpret_cast<const char*>(data), size));
    tesk::velk_sdk::RpcClient client(0);
    client.setRequestTimeout(500);
    expectOnlyVelkFailures("connect", [&] { client.connect("127.0.0.1", controller.port()); });
    expectOnlyVelkFailures("login", [&] { client.login("velk", "password"); });
    expectOnlyVelkFailures("hasLogined", [&] { client.hasLogined(); });
    expectOnlyVelkFailures("hasConnected", [&] { client.hasConnected(); });
    expectOnlyVelkFailures("getRobotNames", [&] { client.getRobotNames(); });
    expectOnlyVelkFailures("getStatus", [&] { client.getRuntimeMachine()->getStatus(); });
    const auto registers = client.getRegisterControl();
    expectOnlyVelkFailures("modbusSetOutputSignal", [&] { registers->modbusSetOutputSignal("STARTWELDING", 1); });
    expectOnlyVelkFailures("modbusGetSignalStatus", [&] { registers->modbusGetSignalStatus("ARCSUCCESSFUL"); });
    expectOnlyVelkFailures("modbusGetSignalNames", [&] { registers->modbusGetSignalNames(); });
    expectOnlyVelkFailures("hand-over", [&] {
        client.handOver(true);
        registers->modbusSetOutputSignal("STARTWELDING", 0);
        registers->modbusSetOutputSignal("GASDETECTION", 0);
        client.logout();
        client.handOver(false);
        client.awaitHandedOver(500);
    });
    // Anew, as after a lost login: a session held or in doubt ends first.
    expectOnlyVelkFailures("connect again", [&] { client.connect("127.0.0.1", controller.port()); });
    expectOnlyVelkFailures("login again", [&] { client.login("velk", "password"); });
    expectOnlyVelkFailures("logout", [&] { client.logout(); });
    expectOnlyVelkFailures("disconnect", [&] { client.disconnect(); });
    return 0;
}
