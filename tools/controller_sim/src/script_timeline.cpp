#include "script_timeline.h"

namespace controller_sim {

namespace {

// A runaway script cannot fill the memory through its timeline.
constexpr size_t kMaxEvents = 200000;
constexpr size_t kMaxTextLength = 8192; // of one event's text, more than a message holds
constexpr size_t kMaxTextBytes = 64 << 20; // of all texts
// What one answer of events holds at most (at least one event): a client
// reads a long timeline in pages.
constexpr size_t kMaxAnswerBytes = 2 << 20;

std::string cut(const std::string& text)
{
    if (text.size() <= kMaxTextLength)
        return text;
    return text.substr(0, kMaxTextLength) + "... (" + std::to_string(text.size()) + " characters in all)";
}

} // namespace

void ScriptTimeline::record(
    double time, const std::string& kind, int line, const std::string& text, nlohmann::json details)
{
    nlohmann::json event = details.is_object() ? std::move(details) : nlohmann::json::object();
    event["t"] = time;
    event["kind"] = kind;
    event["line"] = line;
    event["text"] = cut(text);
    const size_t textBytes = event["text"].get_ref<const std::string&>().size();
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.size() < kMaxEvents && textBytes_ + textBytes <= kMaxTextBytes) {
        textBytes_ += textBytes;
        events_.push_back(std::move(event));
    } else if (!full_) {
        full_ = true;
        events_.push_back(
            {{"t", time}, {"kind", "message"}, {"line", 0}, {"text", "timeline full: later events dropped"}});
    }
}

nlohmann::json ScriptTimeline::events(size_t from) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::json list = nlohmann::json::array();
    size_t bytes = 0;
    for (size_t i = from; i < events_.size(); ++i) {
        bytes += events_[i].dump().size() + 1;
        if (bytes > kMaxAnswerBytes && !list.empty())
            break;
        list.push_back(events_[i]);
    }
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
    textBytes_ = 0;
    full_ = false;
}

} // namespace controller_sim
