#include "json_rpc_proxy.h"

#include <regex>

#include <httplib.h>

namespace controller_sim {

namespace {

bool isLoopback(const std::string& host)
{
    return host == "localhost" || host == "[::1]"
        || std::regex_match(host, std::regex(R"(127\.\d{1,3}\.\d{1,3}\.\d{1,3})"));
}

} // namespace

JsonRpcProxy::JsonRpcProxy(const std::string& url)
    : url_(url)
{
    std::smatch parts;
    static const std::regex form(R"(http://(\[::1\]|[A-Za-z0-9.\-]+):(\d{1,5})(/[^\s]*)?)");
    if (!std::regex_match(url, parts, form))
        throw std::invalid_argument("not an http://host:port/path URL: '" + url + "'");
    const std::string host = parts[1];
    const int port = std::stoi(parts[2]);
    if (port < 1 || port > 65535)
        throw std::invalid_argument("no such port in '" + url + "'");
    if (!isLoopback(host))
        throw std::invalid_argument(
            "the simulated controller reaches services on this machine only, not '" + host + "'");
    path_ = parts[3].matched ? std::string(parts[3]) : "/";
    client_ = std::make_unique<httplib::Client>(host == "[::1]" ? "::1" : host, port);
    client_->set_connection_timeout(2, 0);
    client_->set_read_timeout(10, 0);
    client_->set_write_timeout(5, 0);
}

JsonRpcProxy::~JsonRpcProxy() = default;

nlohmann::json JsonRpcProxy::call(const std::string& method, const nlohmann::json& params)
{
    const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", nextId_++}, {"method", method}, {"params", params}};
    const auto response = client_->Post(path_, request.dump(), "application/json");
    if (!response)
        throw Failure(
            "the device service at " + url_ + " does not answer (" + httplib::to_string(response.error()) + ")");
    if (response->status != 200)
        throw Failure("the device service at " + url_ + " answered HTTP " + std::to_string(response->status));
    nlohmann::json answer;
    try {
        answer = nlohmann::json::parse(response->body);
    } catch (const nlohmann::json::exception&) {
        throw Failure("the device service at " + url_ + " answered no JSON");
    }
    if (answer.contains("error")) {
        const auto& error = answer["error"];
        throw Failure(
            "error " + std::to_string(error.value("code", 0)) + ": " + error.value("message", std::string("?")));
    }
    if (!answer.contains("result"))
        throw Failure("the device service at " + url_ + " answered neither a result nor an error");
    return answer["result"];
}

} // namespace controller_sim
