#include "json_rpc_proxy.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include <httplib.h>

#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/request_limits.h"

namespace controller_sim {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "127.d.d.d" with one to three digits a part.
bool isLoopbackAddress(std::string_view host)
{
    constexpr std::string_view prefix = "127.";
    if (host.substr(0, prefix.size()) != prefix)
        return false;
    host.remove_prefix(prefix.size());
    for (int part = 0; part < 3; ++part) {
        size_t digits = 0;
        while (digits < host.size() && isDigit(host[digits]))
            ++digits;
        if (digits < 1 || digits > 3)
            return false;
        host.remove_prefix(digits);
        if (part < 2) {
            if (host.empty() || host.front() != '.')
                return false;
            host.remove_prefix(1);
        }
    }
    return host.empty();
}

bool isLoopback(std::string_view host)
{
    return host == "localhost" || host == "[::1]" || isLoopbackAddress(host);
}

bool isHostCharacter(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
}

struct UrlParts
{
    std::string host;
    int port = 0;
    std::string path;
};

// "http://HOST:PORT[/PATH]" read by hand, as the URL is the script's and of
// any length; nothing if it is not of that form.
std::optional<UrlParts> splitUrl(std::string_view url)
{
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    url.remove_prefix(scheme.size());
    UrlParts parts;
    size_t hostEnd = 0;
    if (url.substr(0, 5) == "[::1]")
        hostEnd = 5;
    else
        while (hostEnd < url.size() && isHostCharacter(url[hostEnd]))
            ++hostEnd;
    if (hostEnd == 0 || hostEnd >= url.size() || url[hostEnd] != ':')
        return std::nullopt;
    parts.host = std::string(url.substr(0, hostEnd));
    url.remove_prefix(hostEnd + 1);
    size_t digits = 0;
    while (digits < url.size() && isDigit(url[digits]))
        ++digits;
    if (digits < 1 || digits > 5)
        return std::nullopt;
    std::from_chars(url.data(), url.data() + digits, parts.port);
    url.remove_prefix(digits);
    if (!url.empty() && url.front() != '/')
        return std::nullopt;
    for (const char c : url)
        if (std::isspace(static_cast<unsigned char>(c)))
            return std::nullopt;
    parts.path = url.empty() ? "/" : std::string(url);
    return parts;
}

} // namespace

JsonRpcProxy::JsonRpcProxy(const std::string& url)
    : url_(url)
{
    const auto parts = splitUrl(url);
    if (!parts)
        throw std::invalid_argument("not an http://host:port/path URL: '" + url + "'");
    if (parts->port < 1 || parts->port > 65535)
        throw std::invalid_argument("no such port in '" + url + "'");
    if (!isLoopback(parts->host))
        throw std::invalid_argument(
            "the simulated controller reaches services on this machine only, not '" + parts->host + "'");
    path_ = parts->path;
    client_ = std::make_unique<httplib::Client>(parts->host == "[::1]" ? "::1" : parts->host, parts->port);
    // One connection for all the calls of a run: the arc-detection thread
    // asks every scheduler cycle, and a connection per call would cost
    // more than the call.
    client_->set_keep_alive(true);
    // Headers and body go in two writes: on a connection in use, Nagle's
    // algorithm would hold the body back for the peer's delayed ACK.
    client_->set_tcp_nodelay(true);
    limitTime(kReadTimeout);
}

void JsonRpcProxy::limitTime(std::chrono::milliseconds limit)
{
    const auto bounded = [limit](std::chrono::milliseconds timeout) { return std::min(timeout, limit); };
    client_->set_connection_timeout(bounded(kConnectionTimeout));
    client_->set_read_timeout(bounded(kReadTimeout));
    client_->set_write_timeout(bounded(kWriteTimeout));
}

JsonRpcProxy::~JsonRpcProxy() = default;

nlohmann::json JsonRpcProxy::call(
    const std::string& method, const nlohmann::json& params, std::chrono::milliseconds timeLimit)
{
    limitTime(timeLimit);
    struct Restore
    {
        JsonRpcProxy& proxy;
        ~Restore() { proxy.limitTime(kReadTimeout); }
    } restore{*this};
    return call(method, params);
}

void JsonRpcProxy::interrupt()
{
    // A stop that comes just before the request has its socket would close
    // only the idle one: it is tried again until the call has ended.
    std::unique_lock<std::mutex> lock(callMutex_);
    while (calling_) {
        client_->stop();
        callEnded_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

nlohmann::json JsonRpcProxy::call(const std::string& method, const nlohmann::json& params)
{
    const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", nextId_++}, {"method", method}, {"params", params}};
    struct InFlight
    {
        JsonRpcProxy& proxy;
        explicit InFlight(JsonRpcProxy& p)
            : proxy(p)
        {
            std::lock_guard<std::mutex> lock(proxy.callMutex_);
            proxy.calling_ = true;
        }
        ~InFlight()
        {
            std::lock_guard<std::mutex> lock(proxy.callMutex_);
            proxy.calling_ = false;
            proxy.callEnded_.notify_all();
        }
    };
    const auto response = [&] {
        InFlight inFlight(*this);
        return client_->Post(path_, request.dump(), "application/json");
    }();
    if (!response)
        throw Failure(
            "the device service at " + url_ + " does not answer (" + httplib::to_string(response.error()) + ")");
    if (response->status != 200)
        throw Failure("the device service at " + url_ + " answered HTTP " + std::to_string(response->status));
    nlohmann::json answer;
    try {
        // The limits of a request hold for an answer too: no service of a
        // welder answers more, and deeper nesting would overflow the stack.
        answer = jsonrpccxx::ParseRequestBody(response->body);
    } catch (const jsonrpccxx::JsonRpcException& refused) {
        throw Failure(
            "the device service at " + url_ + " answered no JSON the controller takes (" + refused.Message() + ")");
    }
    if (answer.contains("error")) {
        // An error of any shape is told as it came: its code and message
        // may be of any kind, and reading them must not fail in turn.
        const auto& error = answer["error"];
        const auto text = [](const nlohmann::json& value) {
            return value.is_string() ? value.get<std::string>()
                                     : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        const nlohmann::json code = error.is_object() ? error.value("code", nlohmann::json()) : nlohmann::json();
        const nlohmann::json message = error.is_object() ? error.value("message", nlohmann::json("?")) : error;
        throw Failure("error " + text(code) + ": " + text(message));
    }
    if (!answer.contains("result"))
        throw Failure("the device service at " + url_ + " answered neither a result nor an error");
    return answer["result"];
}

} // namespace controller_sim
