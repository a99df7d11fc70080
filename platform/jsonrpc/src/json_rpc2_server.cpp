#include "jsonrpccxx/json_rpc2_server.h"

#include <vector>

#include "jsonrpccxx/request_ids.h"
#include "jsonrpccxx/request_limits.h"

namespace jsonrpccxx {
namespace {

json ErrorReply(const json& id, const JsonRpcException& error)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", error.ToJson()}};
}

// A method may answer text that is not valid UTF-8; the bad bytes are
// replaced, which keeps the reply well-formed instead of failing the call.
std::string Serialize(const json& reply, RequestIds::Id sent = RequestIds::Id::Other)
{
    return RequestIds::replyText(reply, sent);
}

// The last resort: built without the parsed request, and without anything
// that could throw again.
std::string InternalErrorReply(const std::string& what) noexcept
{
    try {
        return Serialize(
            ErrorReply(nullptr, JsonRpcException(internal_error, "internal server error: " + ShortEcho(what))));
    } catch (...) {
        return R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"internal server error"}})";
    }
}

bool IsReserved(const std::string& name)
{
    return name.rfind("rpc.", 0) == 0;
}

const JsonRpcException& BadIdError()
{
    static const JsonRpcException error(
        invalid_request, "invalid request: id field must be an integer, a string or null");
    return error;
}

} // namespace

bool JsonRpc2Server::Add(const std::string& name, MethodHandle handle, const NamedParamMapping& names)
{
    if (IsReserved(name) || Contains(name) || !handle)
        return false;
    methods_.emplace(name, Procedure{names, std::move(handle), {}});
    return true;
}

bool JsonRpc2Server::AddNotification(const std::string& name, NotificationHandle handle, const NamedParamMapping& names)
{
    if (IsReserved(name) || Contains(name) || !handle)
        return false;
    notifications_.emplace(name, Procedure{names, {}, std::move(handle)});
    return true;
}

bool JsonRpc2Server::Contains(const std::string& name) const
{
    return methods_.count(name) != 0 || notifications_.count(name) != 0;
}

std::string JsonRpc2Server::HandleRequest(const std::string& request)
{
    try {
        json parsed;
        try {
            parsed = ParseRequestBody(request, maxRequestBytes_);
            RefuseOversizedBatch(parsed);
        } catch (const JsonRpcException& e) {
            return Serialize(ErrorReply(nullptr, e));
        }
        if (parsed.is_array()) {
            if (parsed.empty())
                return Serialize(ErrorReply(
                    nullptr, JsonRpcException(invalid_request, "invalid request: expected array or object")));
            return HandleBatch(parsed, request);
        }
        if (parsed.is_object()) {
            auto reply = HandleSingle(parsed);
            return reply ? Serialize(*reply, RequestIds::sent(RequestIds::spelledBy(request), 0)) : std::string();
        }
        return Serialize(
            ErrorReply(nullptr, JsonRpcException(invalid_request, "invalid request: expected array or object")));
    } catch (const std::exception& e) {
        // Nothing a request contains may take the service down.
        return InternalErrorReply(e.what());
    } catch (...) {
        return InternalErrorReply("");
    }
}

std::string JsonRpc2Server::HandleBatch(const json& batch, const std::string& request) const
{
    // Calls not begun once the batch's time is spent are answered, not
    // run: each call is bounded, the batch as a whole must be too. Urgent
    // calls are not bounded by it: they go first.
    const auto deadline = std::chrono::steady_clock::now() + batchTime_;
    std::vector<std::optional<json>> replies(batch.size());
    std::vector<bool> urgent(batch.size(), false);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (IsUrgent(batch[i])) {
            urgent[i] = true;
            replies[i] = HandleSingle(batch[i]);
        }
    }
    bool undone = false;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const json& single = batch[i];
        if (urgent[i]) {
            if (undone)
                replies[i] = HandleSingle(single);
        } else if (std::chrono::steady_clock::now() < deadline) {
            replies[i] = HandleSingle(single);
            undone = undone || MayUndoUrgent(single);
        } else if (single.is_object() && single.contains("id")) {
            replies[i] = IsAnswerableId(single["id"])
                ? ErrorReply(single["id"], JsonRpcException(batch_time_spent, "batch time spent: call not run"))
                : ErrorReply(nullptr, BadIdError());
        }
    }
    const auto sentIds = RequestIds::spelledBy(request);
    std::string text;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (replies[i]) {
            text += text.empty() ? '[' : ',';
            text += Serialize(*replies[i], RequestIds::sent(sentIds, i));
        }
    }
    return text.empty() ? std::string() : text + ']';
}

bool JsonRpc2Server::IsUrgent(const json& call) const
{
    return urgentCalls_.isUrgent && urgentCalls_.isUrgent(call);
}

bool JsonRpc2Server::MayUndoUrgent(const json& call) const
{
    return urgentCalls_.mayUndoUrgent && urgentCalls_.mayUndoUrgent(call);
}

const JsonRpc2Server::Procedure* JsonRpc2Server::Find(
    const std::unordered_map<std::string, Procedure>& table, const std::string& name)
{
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

bool JsonRpc2Server::IsAnswerableId(const json& id)
{
    // A number with a fraction or an exponent, or an integer past 64 bits,
    // is held as a double: it would come back as another number than the
    // one sent, and the client could not match its answer.
    return id.is_number_integer() || id.is_string() || id.is_null();
}

std::optional<json> JsonRpc2Server::HandleSingle(const json& request) const
{
    if (!request.is_object())
        return ErrorReply(nullptr, JsonRpcException(invalid_request, "invalid request: expected array or object"));

    const auto idField = request.find("id");
    const bool isNotification = idField == request.end();
    json id = nullptr;
    if (!isNotification) {
        if (!IsAnswerableId(*idField))
            return ErrorReply(nullptr, BadIdError());
        id = *idField;
    }

    const auto version = request.find("jsonrpc");
    if (version == request.end() || !version->is_string() || version->get<std::string>() != "2.0")
        return ErrorReply(
            id, JsonRpcException(invalid_request, "invalid request: missing jsonrpc field set to \"2.0\""));

    const auto method = request.find("method");
    if (method == request.end() || !method->is_string())
        return ErrorReply(id, JsonRpcException(invalid_request, "invalid request: method field must be a string"));

    static const json kNoParams = json::array();
    const auto paramsField = request.find("params");
    const json* paramsOf = &kNoParams;
    if (paramsField != request.end() && !paramsField->is_null()) {
        if (!paramsField->is_array() && !paramsField->is_object())
            return ErrorReply(id,
                JsonRpcException(invalid_request, "invalid request: params field must be an array, object or null"));
        paramsOf = &*paramsField;
    }
    const json& params = *paramsOf;

    const std::string name = method->get<std::string>();
    if (isNotification) {
        // A notification gets no answer, not even an error, but it is
        // carried out: a client that switches the gas off without waiting
        // for the answer must not find it still on.
        const Procedure* procedure = Find(notifications_, name);
        if (!procedure)
            procedure = Find(methods_, name);
        if (procedure) {
            try {
                Invoke(*procedure, params);
            } catch (...) { }
        }
        return std::nullopt;
    }

    const auto found = methods_.find(name);
    if (found == methods_.end())
        return ErrorReply(id, JsonRpcException(method_not_found, "method not found: " + ShortEcho(name)));
    try {
        return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", Invoke(found->second, params)}};
    } catch (const JsonRpcException& e) {
        return ErrorReply(id, e);
    } catch (const std::exception& e) {
        return ErrorReply(id, JsonRpcException(internal_error, "internal server error: " + ShortEcho(e.what())));
    } catch (...) {
        return ErrorReply(id, JsonRpcException(internal_error, "internal server error"));
    }
}

json JsonRpc2Server::Invoke(const Procedure& procedure, const json& params) const
{
    // Positional parameters are handed on as they are: a script of many
    // megabytes is not copied on its way to the method.
    json named;
    if (params.is_object()) {
        if (procedure.names.empty())
            throw JsonRpcException(invalid_params, "invalid parameter: procedure doesn't support named parameter");
        named = json::array();
        for (const auto& parameterName : procedure.names) {
            const auto value = params.find(parameterName);
            if (value == params.end())
                throw JsonRpcException(
                    invalid_params, "invalid parameter: missing named parameter \"" + parameterName + "\"");
            named.push_back(*value);
        }
    }
    const json& positional = params.is_object() ? named : params;
    try {
        if (procedure.method)
            return procedure.method(positional);
        procedure.notification(positional);
        return nullptr;
    } catch (const JsonRpcParameterException& e) {
        throw JsonRpcException(
            invalid_params, JsonRpcParameterException::Describe(e.Reason(), e.Index(), procedure.names), e.Data());
    }
}

} // namespace jsonrpccxx
