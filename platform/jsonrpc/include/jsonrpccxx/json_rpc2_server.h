#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "jsonrpccxx/request_limits.h"
#include "jsonrpccxx/typemapper.h"

namespace jsonrpccxx {

// JSON-RPC 2.0 dispatch: methods and notifications are registered before the
// server is used and only read afterwards, so HandleRequest may run on many
// threads at once.
class JsonRpc2Server
{
public:
    JsonRpc2Server() = default;
    JsonRpc2Server(const JsonRpc2Server&) = delete;
    JsonRpc2Server& operator=(const JsonRpc2Server&) = delete;
    virtual ~JsonRpc2Server() = default;

    // Registers a method; false when the name is taken or reserved ("rpc.").
    // With names given, the method also accepts a JSON object of parameters.
    bool Add(const std::string& name, MethodHandle handle, const NamedParamMapping& names = {});
    bool AddNotification(const std::string& name, NotificationHandle handle, const NamedParamMapping& names = {});
    bool Contains(const std::string& name) const;

    // How long a batch may take (the default is kMaxBatchTime); calls not
    // begun by then are answered with batch_time_spent.
    void SetBatchTime(std::chrono::milliseconds time) { batchTime_ = time; }

    // Calls of a batch that may neither wait for the calls before them nor
    // be left out when the batch's time is spent: they are carried out
    // first, in their order, whatever the batch's time, and then the
    // batch's other calls in theirs. Where a call that may undo one of them
    // stands before it and was carried out, it is carried out again in its
    // place, so that the batch leaves what it says last. Every call is
    // answered in its place. Set before the server is used.
    struct UrgentCalls
    {
        std::function<bool(const json& call)> isUrgent;
        std::function<bool(const json& call)> mayUndoUrgent;
    };
    void SetUrgentCalls(UrgentCalls calls) { urgentCalls_ = std::move(calls); }

    // Answers a request, a batch or garbage with the reply text; empty when
    // nothing is to be answered (notifications only). Never throws. A
    // notification (a request without "id") of a method runs the method and
    // drops its result and errors.
    virtual std::string HandleRequest(const std::string& request);

    // Whether `id` can be answered as it was sent: an integer of at most 64
    // bits, a string or null. Other ids are refused with invalid_request.
    static bool IsAnswerableId(const json& id);

    // The largest request body taken (kMaxRequestBytes unless set); set it
    // before a connector serves this server.
    std::size_t MaxRequestBytes() const { return maxRequestBytes_; }
    void SetMaxRequestBytes(std::size_t bytes) { maxRequestBytes_ = bytes; }

private:
    struct Procedure
    {
        NamedParamMapping names;
        MethodHandle method;
        NotificationHandle notification;
    };

    static const Procedure* Find(const std::unordered_map<std::string, Procedure>& table, const std::string& name);
    std::optional<json> HandleSingle(const json& request) const;
    std::string HandleBatch(const json& batch, const std::string& request) const;
    bool IsUrgent(const json& call) const;
    bool MayUndoUrgent(const json& call) const;
    json Invoke(const Procedure& procedure, const json& params) const;

    std::unordered_map<std::string, Procedure> methods_;
    std::unordered_map<std::string, Procedure> notifications_;
    std::size_t maxRequestBytes_ = kMaxRequestBytes;
    std::chrono::milliseconds batchTime_ = kMaxBatchTime;
    UrgentCalls urgentCalls_;
};

} // namespace jsonrpccxx
