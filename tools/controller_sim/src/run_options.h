#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace controller_sim {

// How the controller runs a script: pace, scheduler cycle, limits, and a
// point in simulated time at which a test holds the run.
struct RunOptions
{
    bool realTime = false; // keep pace with the wall clock
    double syncTime = 0.004; // one scheduler cycle, in seconds
    long long cycleBudget = 20'000'000; // Lua instructions (and calls) without sync, sleep or a move
    double hookTimeLimit = 60.0; // simulated seconds a stop, pause or resume hook may take
    long long memoryLimit = 256LL << 20; // bytes the script's Lua state may hold
    // Before the simulated clock passes this time, the run holds (the arm
    // standing where the move in progress has brought it) until a stop, a
    // pause or a release: a stop or pause at a chosen point of a seam,
    // whatever the machine's speed.
    std::optional<double> holdAt;

    nlohmann::json toJson() const;
    // Takes "real_time", "sync_time", "cycle_budget", "memory_limit" and
    // "hold_at" (seconds, or null for none); false with the reason, and
    // nothing changed, for a bad one.
    bool update(const nlohmann::json& settings, std::string& why);
};

} // namespace controller_sim
