#include "sdk_endpoint.h"

#include <chrono>
#include <thread>

#include <httplib.h>

#include "jsonrpccxx/json_rpc2_server.h"
#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/polled_http_server.h"
#include "jsonrpccxx/request_ids.h"
#include "jsonrpccxx/request_limits.h"
#include "simulated_controller.h"
#include "velk_sdk/velk_exception.h"

namespace controller_sim {

using nlohmann::json;
using namespace tesk::common_interface;

namespace {

json errorReply(const json& id, int code, const std::string& message)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json resultReply(const json& id, const json& result)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", result}};
}

} // namespace

SdkEndpoint::SdkEndpoint(jsonrpccxx::JsonRpc2Server& methods, SimulatedController& controller)
    : methods_(methods)
    , controller_(controller)
    , http_(std::make_unique<jsonrpccxx::PolledHttpServer>())
{
    http_->setNotificationTest(&jsonrpccxx::RequestIds::onlyNotifications);
    http_->post(
        "/jsonrpc", [this](const httplib::Request& request, const std::string& body, httplib::Response& response) {
            std::string reply;
            try {
                // A chunked body has no announced length: it is measured here,
                // where the JSON-RPC error can still be answered.
                reply = body.size() > http_->limits().maxBodyBytes
                    ? methods_.HandleRequest(body)
                    : handle(body, request.get_header_value(kSessionHeader));
            } catch (const std::exception&) {
                reply = errorReply(nullptr, jsonrpccxx::internal_error, "internal server error").dump();
            }
            if (reply.empty())
                response.status = 204;
            else
                response.set_content(reply, "application/json");
        });
}

SdkEndpoint::~SdkEndpoint()
{
    stop();
}

bool SdkEndpoint::start(int port)
{
    if (!http_->bind("127.0.0.1", port))
        return false;
    http_->start();
    return true;
}

void SdkEndpoint::stop()
{
    http_->stop();
}

int SdkEndpoint::port() const
{
    return http_->port();
}

std::size_t SdkEndpoint::requestsServed() const
{
    return http_->requestsServed();
}

std::string SdkEndpoint::handle(const std::string& body, const std::string& token)
{
    if (const int delay = controller_.responseDelayMs(); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    using jsonrpccxx::RequestIds;
    json request;
    try {
        // Within the size and nesting limits, so that no request can
        // exhaust the stack before anyone has logged in, and no batch
        // holds a worker longer than weld_agent's may.
        request = jsonrpccxx::ParseRequestBody(body);
        jsonrpccxx::RefuseOversizedBatch(request);
    } catch (const jsonrpccxx::JsonRpcException& e) {
        return RequestIds::replyText(errorReply(nullptr, e.Code(), e.Message()));
    }
    // An id sent as -0 goes back as -0, which its parsed value cannot tell.
    const auto sentIds = RequestIds::spelledBy(body);
    if (request.is_array() && !request.empty()) {
        // A login in a batch makes the session of the calls after it: a
        // client that hands its login over with the calls it needs it for
        // (its connection's first requests, sent before any answer came)
        // has them carried out, and its logout behind them ends it.
        std::string session = token;
        std::string replies;
        for (std::size_t i = 0; i < request.size(); ++i) {
            const json reply = handleCall(request[i], session);
            if (request[i].is_object() && request[i].value("method", json()) == "login" && reply.is_object()
                && reply.contains("result") && reply["result"].is_object())
                session = reply["result"].value("session", session);
            if (reply.is_null())
                continue;
            replies += replies.empty() ? '[' : ',';
            replies += RequestIds::replyText(reply, RequestIds::sent(sentIds, i));
        }
        return replies.empty() ? std::string() : replies + ']';
    }
    const json reply = handleCall(request, token);
    return reply.is_null() ? std::string() : RequestIds::replyText(reply, RequestIds::sent(sentIds, 0));
}

json SdkEndpoint::handleCall(const json& call, const std::string& token)
{
    // Malformed calls, and ids that could not come back as sent, get the
    // JSON-RPC layer's own answer.
    if (!call.is_object() || !call.contains("method") || !call["method"].is_string()
        || (call.contains("id") && !jsonrpccxx::JsonRpc2Server::IsAnswerableId(call["id"]))) {
        const std::string reply = methods_.HandleRequest(call.dump());
        return reply.empty() ? json() : json::parse(reply);
    }
    const std::string method = call["method"].get<std::string>();
    const bool notification = !call.contains("id");
    const json id = notification ? json() : call["id"];
    const json params = call.value("params", json::array());
    json reply;
    if (method == "hello") {
        reply = resultReply(id, {{"version", controller_.serverVersion()}});
    } else if (method == "login") {
        if (!params.is_array() || params.size() != 2 || !params[0].is_string() || !params[1].is_string()) {
            reply = errorReply(id, -32602, "invalid parameter: login takes a user name and a password");
        } else if (auto session
            = controller_.sessions().login(params[0].get<std::string>(), params[1].get<std::string>())) {
            reply = resultReply(id, {{"session", *session}});
        } else {
            reply = errorReply(id, LoginFailed, "login refused: wrong user name or password");
        }
    } else if (method == "logout") {
        controller_.sessions().logout(token);
        reply = resultReply(id, 0);
    } else if (method == "ping") {
        reply = resultReply(id, {{"logged_in", controller_.sessions().valid(token)}});
    } else if (!controller_.sessions().valid(token)) {
        reply = errorReply(id, NotLoggedIn, "not logged in");
    } else {
        const std::string text = methods_.HandleRequest(call.dump());
        return text.empty() ? json() : json::parse(text);
    }
    return notification ? json() : reply;
}

} // namespace controller_sim
