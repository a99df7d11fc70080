#include "script_timeline.h"

namespace controller_sim {

namespace {

// A runaway script cannot fill the memory through its timeline, whatever
// its memory limit.
constexpr std::size_t kMaxEvents = 200000;
constexpr std::size_t kMaxBytes = std::size_t(1) << 30;
constexpr std::size_t kMaxTextLength = 8192; // of one event's text, more than a message holds
// The vector's slot and the allocator's own share of an event's text.
constexpr std::size_t kEventOverhead = sizeof(std::string) + 16;
// What one answer of events holds at most (at least one event): a client
// reads a long timeline in pages.
constexpr std::size_t kMaxAnswerBytes = 2 << 20;

} // namespace

std::string ScriptTimeline::cut(std::string_view text)
{
    if (text.size() <= kMaxTextLength)
        return std::string(text);
    return std::string(text.substr(0, kMaxTextLength)) + "... (" + std::to_string(text.size()) + " characters in all)";
}

std::string ScriptTimeline::event(
    double time, const std::string& kind, int line, std::string_view text, nlohmann::json details)
{
    nlohmann::json event = details.is_object() ? std::move(details) : nlohmann::json::object();
    event["t"] = time;
    event["kind"] = kind;
    event["line"] = line;
    event["text"] = cut(text);
    // Texts of the script's may hold any bytes: they are shown, never refused.
    std::string written = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Kept as long as the run: the room the text grew into as it was
    // written (up to as much again) would be held, uncounted, beside it.
    written.shrink_to_fit();
    return written;
}

std::size_t ScriptTimeline::cost(const std::string& event)
{
    return event.size() + kEventOverhead;
}

void ScriptTimeline::record(
    double time, const std::string& kind, int line, std::string_view text, nlohmann::json details)
{
    append(event(time, kind, line, text, std::move(details)));
}

void ScriptTimeline::append(std::string event)
{
    const std::size_t bytes = cost(event);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!full_ && events_.size() < kMaxEvents && bytes_ + bytes <= kMaxBytes) {
        bytes_ += bytes;
        events_.push_back(std::move(event));
    } else if (!full_) {
        full_ = true;
        const double time = nlohmann::json::parse(event).value("t", 0.0);
        events_.push_back(ScriptTimeline::event(time, "message", 0, "timeline full: later events dropped"));
    }
}

bool ScriptTimeline::full() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return full_;
}

nlohmann::json ScriptTimeline::events(std::size_t from) const
{
    std::string page;
    appendPage(from, page);
    return nlohmann::json::parse(page);
}

void ScriptTimeline::appendPage(std::size_t from, std::string& out, std::size_t roomAfter) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t end = from;
    std::size_t bytes = 0;
    for (; end < events_.size(); ++end) {
        const std::size_t more = bytes + events_[end].size() + 1;
        if (more > kMaxAnswerBytes && end > from)
            break;
        bytes = more;
    }
    out.reserve(out.size() + bytes + 1 + roomAfter);
    out += '[';
    for (std::size_t i = from; i < end; ++i) {
        if (i > from)
            out += ',';
        out += events_[i];
    }
    out += ']';
}

std::size_t ScriptTimeline::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

void ScriptTimeline::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Given back, not kept as capacity: a long timeline's slots would
    // outlive it.
    std::vector<std::string>().swap(events_);
    bytes_ = 0;
    full_ = false;
}

} // namespace controller_sim
