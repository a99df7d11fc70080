#include "timeline_request.h"

#include <climits>
#include <string_view>

#include "jsonrpccxx/json_rpc2_server.h"
#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/request_ids.h"
#include "jsonrpccxx/request_limits.h"

namespace controller_sim {

namespace {

// A plain call is some sixty bytes: a larger body is no such call, and is
// not parsed twice.
constexpr std::size_t kMaxPlainCallBytes = 1024;

} // namespace

std::optional<TimelineRequest> TimelineRequest::read(const std::string& body)
{
    if (body.size() > kMaxPlainCallBytes || std::string_view(body).find("getTimeline") == std::string_view::npos)
        return std::nullopt;
    nlohmann::json parsed;
    try {
        parsed = jsonrpccxx::ParseRequestBody(body, body.size());
    } catch (const jsonrpccxx::JsonRpcException&) {
        return std::nullopt;
    }
    if (!parsed.is_object() || !parsed.contains("id") || !jsonrpccxx::JsonRpc2Server::IsAnswerableId(parsed["id"]))
        return std::nullopt;
    const auto field = [&parsed](const char* name) {
        const auto found = parsed.find(name);
        return found == parsed.end() ? nlohmann::json() : *found;
    };
    const nlohmann::json params = field("params");
    if (field("jsonrpc") != "2.0" || field("method") != "getTimeline" || !params.is_array() || params.size() != 1)
        return std::nullopt;
    // The index as the method's own parameter takes it: an int.
    const nlohmann::json& from = params[0];
    if (!from.is_number_integer())
        return std::nullopt;
    const bool fits = from.is_number_unsigned()
        ? from.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX)
        : from.get<long long>() >= INT_MIN && from.get<long long>() <= INT_MAX;
    if (!fits)
        return std::nullopt;
    TimelineRequest request;
    request.id_ = parsed["id"];
    request.idIsNegativeZero_ = jsonrpccxx::RequestIds::sent(jsonrpccxx::RequestIds::spelledBy(body), 0)
        == jsonrpccxx::RequestIds::Id::NegativeZero;
    const long long index = from.get<long long>();
    request.from_ = index > 0 ? static_cast<std::size_t>(index) : 0;
    return request;
}

} // namespace controller_sim
