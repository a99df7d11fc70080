#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "jsonrpccxx/json_rpc2_server.h"

namespace controller_sim {

// The admin port's JSON-RPC server: every method as registered, but a
// plain loadScript call is taken straight from its body, the script
// unescaped once into a buffer of its own (LoadScriptRequest), not parsed
// into values first: a script of many megabytes is taken in a fraction of
// the time, whatever the machine's load. Likewise a plain getTimeline call
// (TimelineRequest) is answered with the events' texts as the timeline
// keeps them: a long run's timeline of hundreds of pages is handed out
// without parsing and writing every event again.
class AdminRpcServer : public jsonrpccxx::JsonRpc2Server
{
public:
    // Takes the script of a plain loadScript call: its result, or a
    // JsonRpcException for the caller.
    using ScriptTaker = std::function<nlohmann::json(std::string script)>;
    // Appends the page of events from an index on, as the text of a JSON
    // list, with room for `roomAfter` more bytes (ScriptTimeline::appendPage).
    using TimelinePager = std::function<void(std::size_t from, std::string& out, std::size_t roomAfter)>;

    // Without `timeline`, getTimeline is answered as any other method.
    explicit AdminRpcServer(ScriptTaker loadScript, TimelinePager timeline = {});

    std::string HandleRequest(const std::string& request) override;

private:
    std::string answerTimeline(const std::string& request);

    ScriptTaker loadScript_;
    TimelinePager timeline_;
};

} // namespace controller_sim
