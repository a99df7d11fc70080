#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

namespace controller_sim {

// The script's device proxy: every call is a JSON-RPC 2.0 request over
// HTTP POST with positional parameters. The simulated controller reaches
// only services on this machine, so a URL naming another host is refused.
class JsonRpcProxy
{
public:
    // Why a call failed: the service does not answer, or answers an error.
    struct Failure : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };
    // A call whose answer did not come within the time its caller had: it
    // went out, and the service may still carry it out.
    struct Unanswered : Failure
    {
        using Failure::Failure;
    };

    // Throws std::invalid_argument for a URL that is not
    // "http://<loopback host>:<port>/<path>".
    explicit JsonRpcProxy(const std::string& url);
    ~JsonRpcProxy();

    const std::string& url() const { return url_; }
    // The call's result; throws Failure.
    nlohmann::json call(const std::string& method, const nlohmann::json& params);
    // The same, waiting no longer than `timeLimit` for each step (connect,
    // send, answer).
    nlohmann::json call(const std::string& method, const nlohmann::json& params, std::chrono::milliseconds timeLimit);
    // From another thread: ends the call in flight at once (it fails), and
    // returns once it has ended; nothing when no call is in flight.
    void interrupt();

private:
    static constexpr std::chrono::milliseconds kConnectionTimeout{2000};
    static constexpr std::chrono::milliseconds kReadTimeout{10000};
    static constexpr std::chrono::milliseconds kWriteTimeout{5000};

    void limitTime(std::chrono::milliseconds limit);

    std::string url_;
    std::string path_;
    std::unique_ptr<httplib::Client> client_;
    int nextId_ = 1;

    std::mutex callMutex_;
    std::condition_variable callEnded_;
    bool calling_ = false;
};

} // namespace controller_sim
