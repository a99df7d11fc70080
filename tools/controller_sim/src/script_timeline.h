#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace controller_sim {

// What happened during a script run, in simulated time: moves with their
// targets and tool path, output changes, welder commands and state changes,
// threads, sleeps, stop, pause, abort and the error that ended the run.
// Written by the run's thread, read through the admin port. Thread-safe.
//
// It keeps each event as its JSON text, a quarter of what the parsed form
// takes, and tells how many bytes it holds: the run counts them against
// the script's memory limit. Past 200,000 events or 1 GiB it drops later
// events, one message saying so.
class ScriptTimeline
{
public:
    // An event as the timeline keeps it. `kind` is one of "move", "output",
    // "welder", "device", "modbus", "thread", "sleep", "weave", "tool",
    // "message", "run", "error"; `line` 0 when no script line caused the
    // event; `text` is cut as cut() does. `details` is merged into the event.
    static std::string event(double time, const std::string& kind, int line, std::string_view text,
        nlohmann::json details = nlohmann::json::object());
    // The bytes an event takes in the timeline.
    static std::size_t cost(const std::string& event);
    // A text as an event shows it: its first 8,192 characters, and then its
    // length.
    static std::string cut(std::string_view text);

    void record(double time, const std::string& kind, int line, std::string_view text,
        nlohmann::json details = nlohmann::json::object());
    // Keeps an event made by event(), unless the timeline is full.
    void append(std::string event);
    bool full() const;
    // What the events take, as cost() counts it.
    std::size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

    // Events from index `from` on, oldest first, as many as fit one answer
    // of some megabytes: read on from the next index until none come.
    nlohmann::json events(std::size_t from = 0) const;
    // The same events as the text of a JSON list, appended to `out`: the
    // events' stored texts as they are, never parsed again, so that a long
    // run's timeline is handed out as fast as it is copied. `roomAfter`:
    // what the caller appends after the list, reserved with it so that
    // the megabytes are not moved again.
    void appendPage(std::size_t from, std::string& out, std::size_t roomAfter = 0) const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::atomic<std::size_t> bytes_{0};
    bool full_ = false;
};

} // namespace controller_sim
