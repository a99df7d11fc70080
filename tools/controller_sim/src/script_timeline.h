#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace controller_sim {

// What happened during a script run, in simulated time: moves with their
// targets and tool path, output changes, welder commands and state changes,
// threads, sleeps, stop, pause, abort and the error that ended the run.
// Written by the run's thread, read through the admin port. Thread-safe.
class ScriptTimeline
{
public:
    // `kind` is one of "move", "output", "welder", "device", "modbus", "thread",
    // "sleep", "weave", "tool", "message", "run", "error"; `line` 0 when
    // no script line caused the event. `details` is merged into the event.
    void record(double time, const std::string& kind, int line, const std::string& text,
        nlohmann::json details = nlohmann::json::object());

    // Events from index `from` on, oldest first, as many as fit one answer
    // of some megabytes: read on from the next index until none come.
    nlohmann::json events(size_t from = 0) const;
    size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<nlohmann::json> events_;
    size_t textBytes_ = 0;
    bool full_ = false;
};

} // namespace controller_sim
