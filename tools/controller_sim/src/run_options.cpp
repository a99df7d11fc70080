/*
 * Turns the run options into JSON and takes changes to them from JSON. Changes go into a copy that
 * replaces the options only once the whole request has passed, and settings the request does not
 * name keep their values.
 */
#include "run_options.h"

#include <cmath>

namespace controller_sim {

namespace {

// What setRunOptions takes as the script's memory limit.
constexpr long long kLeastMemoryLimit = 16LL << 20;
constexpr long long kMostMemoryLimit = 4LL << 30;

} // namespace

// The hook time limit is not told here, and update() does not take it either. An unset holdAt is
// told as null, which update() reads as none.
nlohmann::json RunOptions::toJson() const
{
    return {{"real_time", realTime}, {"sync_time", syncTime}, {"cycle_budget", cycleBudget},
        {"memory_limit", memoryLimit}, {"hold_at", holdAt ? nlohmann::json(*holdAt) : nlohmann::json(nullptr)}};
}

bool RunOptions::update(const nlohmann::json& settings, std::string& why)
{
    if (!settings.is_object()) {
        why = "the run options must be an object";
        return false;
    }
    // An unknown key, a wrong type and a value out of range all end in the same refusal, naming
    // the first such key met. With sync_time 0.01 and cycle_budget 500, the budget is below 10000,
    // so the new sync time is dropped too.
    RunOptions next = *this;
    for (const auto& [key, value] : settings.items()) {
        if (key == "real_time" && value.is_boolean())
            next.realTime = value.get<bool>();
        else if (key == "sync_time" && value.is_number() && value.get<double>() >= 0.001 && value.get<double>() <= 1.0)
            next.syncTime = value.get<double>();
        else if (key == "cycle_budget" && value.is_number_integer() && value.get<long long>() >= 10000)
            next.cycleBudget = value.get<long long>();
        else if (key == "memory_limit" && value.is_number_integer() && value.get<long long>() >= kLeastMemoryLimit
            && value.get<long long>() <= kMostMemoryLimit)
            next.memoryLimit = value.get<long long>();
        else if (key == "hold_at" && value.is_null())
            next.holdAt.reset();
        else if (key == "hold_at" && value.is_number() && std::isfinite(value.get<double>())
            && value.get<double>() >= 0.0)
            next.holdAt = value.get<double>();
        else {
            why = "bad run option '" + key + "'";
            return false;
        }
    }
    *this = next;
    return true;
}

} // namespace controller_sim
