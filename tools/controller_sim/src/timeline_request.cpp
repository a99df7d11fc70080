#include "timeline_request.h"

#include <climits>
#include <string_view>

#include "plain_call.h"

namespace controller_sim {

namespace {

// A plain call is some sixty bytes: a larger body is no such call, and is
// not parsed twice.
constexpr std::size_t kMaxPlainCallBytes = 1024;

// The index as the method's own parameter takes it: an int.
bool fitsAnInt(const nlohmann::json& index)
{
    if (index.is_number_unsigned())
        return index.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
    return index.is_number_integer() && index.get<long long>() >= INT_MIN && index.get<long long>() <= INT_MAX;
}

} // namespace

std::optional<TimelineRequest> TimelineRequest::read(const std::string& body)
{
    if (body.size() > kMaxPlainCallBytes || std::string_view(body).find("getTimeline") == std::string_view::npos)
        return std::nullopt;
    const auto call = PlainCall::read(body, "getTimeline");
    if (!call || !call->params().is_array() || call->params().size() != 1 || !fitsAnInt(call->params()[0]))
        return std::nullopt;
    TimelineRequest request;
    request.id_ = call->id();
    request.idIsNegativeZero_ = call->idIsNegativeZero();
    const long long index = call->params()[0].get<long long>();
    request.from_ = index > 0 ? static_cast<std::size_t>(index) : 0;
    return request;
}

} // namespace controller_sim
