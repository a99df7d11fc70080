/*
 * Sends JSON-RPC requests to weld_agent over HTTP on the loopback address and turns what comes
 * back, a failure included, into values the race can record. One call is built, sent and parsed in
 * a single try block; a look at the reported state packs six getters into one batch. A recorded
 * operation puts time stamps around its call and, for a switch-on, a look before and after it. The
 * object keeps nothing but the port.
 */
#include "agent_caller.h"

#include <jsonrpccxx/cpp_http_lib_client_connector.h>
#include <powersource/welding_machine.h>

namespace race {

namespace {

using nlohmann::json;

// Past weld_agent's longest answer (setHost: 10 s for the controller left,
// 11 s for its turn) with a margin for a loaded machine.
constexpr std::chrono::seconds kPatience{40};

json request(const std::string& method, const json& params, int id)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

} // namespace

AgentCaller::AgentCaller(int port)
    : port_(port)
{ }

std::string AgentCaller::send(const std::string& body) const
{
    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", port_);
    connector.SetTimeout(kPatience);
    return connector.Send(body);
}

json AgentCaller::call(const std::string& method, const json& params) const
{
    try {
        const json reply = json::parse(send(request(method, params, 1).dump()));
        if (reply.contains("result"))
            return {{"result", reply["result"]}};
        // A reply with neither member is handed on whole as the error.
        return {{"error", reply.value("error", reply)}};
    } catch (const std::exception& e) {
        return {{"transport", e.what()}};
    }
}

std::optional<Reported> AgentCaller::reported() const
{
    static const char* const getters[]
        = {"getVendorName", "getHostIP", "getHostPort", "getDeviceIP", "getDevicePort", "getDrivenWelder"};
    json batch = json::array();
    json results = json::array();
    for (int i = 0; i < 6; ++i) {
        // The id is the getter's place in the list, so replies may come in any order: id 4 fills
        // results[4], the device port.
        batch.push_back(request(getters[i], json::array(), i));
        // A place still null after the batch makes get throw below, so one failed getter gives
        // nullopt instead of a partly filled look.
        results.push_back(nullptr);
    }
    try {
        const json replies = json::parse(send(batch.dump()));
        for (const json& reply : replies)
            if (reply.contains("result") && reply["id"].is_number_integer())
                results[reply["id"].get<int>()] = reply["result"];
        Reported r;
        r.vendor = results[0].get<std::string>();
        r.host = {results[1].get<std::string>(), results[2].get<int>()};
        r.welder = {results[3].get<std::string>(), results[4].get<int>()};
        r.driven = results[5].get<std::string>();
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

RecordedCall AgentCaller::carryOut(const Operation& operation, int client) const
{
    RecordedCall recorded;
    recorded.client = client;
    recorded.operation = operation;
    const bool switchOn = operation.kind == Operation::Kind::SwitchOn;
    // lookedFrom to lookedUntil encloses both looks, sent to answered the call alone.
    recorded.lookedFrom = Clock::now();
    if (switchOn)
        recorded.before = reported();
    recorded.sent = Clock::now();
    recorded.sentTraceMs = WeldingMachine::clockMs();
    recorded.reply = call(operation.method, operation.params);
    recorded.answeredTraceMs = WeldingMachine::clockMs();
    recorded.answered = Clock::now();
    if (switchOn)
        recorded.after = reported();
    recorded.lookedUntil = Clock::now();
    return recorded;
}

} // namespace race
