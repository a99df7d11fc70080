#pragma once

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace controller_sim_tests {

// A loopback JSON-RPC service for the script's proxy: answers every call
// with `answer` (JSON text) as the result, `delay` after it came, and tells
// from which client ports the calls came and what they asked. With
// Reply::Whole, `answer` is the whole reply, "{{id}}" standing for the
// call's id.
class FakeDeviceService
{
public:
    enum class Reply { Result, Whole };

    explicit FakeDeviceService(std::string answer, std::chrono::milliseconds delay = {}, Reply reply = Reply::Result)
        : answer_(std::move(answer))
    {
        server_.Post("/jsonrpc", [this, delay, reply](const httplib::Request& request, httplib::Response& response) {
            std::this_thread::sleep_for(delay);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                clientPorts_.insert(request.remote_port);
                ++calls_;
            }
            const nlohmann::json call = nlohmann::json::parse(request.body);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(
                    {{"method", call.value("method", "")}, {"params", call.value("params", nlohmann::json())}});
            }
            std::string body = R"({"jsonrpc":"2.0","id":)" + call["id"].dump() + R"(,"result":)" + answer_ + "}";
            if (reply == Reply::Whole) {
                body = answer_;
                const auto id = body.find("{{id}}");
                if (id != std::string::npos)
                    body.replace(id, 6, call["id"].dump());
            }
            response.set_content(body, "application/json");
        });
        server_.set_keep_alive_max_count(10000);
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FakeDeviceService()
    {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/jsonrpc"; }
    size_t connections() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return clientPorts_.size();
    }
    int calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // Each call's method and params, oldest first.
    std::vector<nlohmann::json> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    std::string answer_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::set<int> clientPorts_;
    int calls_ = 0;
    std::vector<nlohmann::json> received_;
};

} // namespace controller_sim_tests
