#include "script_timeline.h"

namespace controller_sim {

namespace {

// A runaway script cannot fill the memory through its timeline.
constexpr size_t kMaxEvents = 200000;

} // namespace

void ScriptTimeline::record(
    double time, const std::string& kind, int line, const std::string& text, nlohmann::json details)
{
    nlohmann::json event = details.is_object() ? std::move(details) : nlohmann::json::object();
    event["t"] = time;
    event["kind"] = kind;
    event["line"] = line;
    event["text"] = text;
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.size() < kMaxEvents)
        events_.push_back(std::move(event));
    else if (events_.size() == kMaxEvents)
        events_.push_back(
            {{"t", time}, {"kind", "message"}, {"line", 0}, {"text", "timeline full: later events dropped"}});
}

nlohmann::json ScriptTimeline::events(size_t from) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = from; i < events_.size(); ++i)
        list.push_back(events_[i]);
    return list;
}

size_t ScriptTimeline::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

void ScriptTimeline::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

} // namespace controller_sim
