#pragma once

// The other ways a run ends than by finishing: the operator stops it, or
// pauses it and plays on, or weld_agent goes (ended cleanly or killed)
// while the arc burns. Each comes at a simulated moment chosen from the
// seed: a random share of one of the seams the program welds (of its whole
// run when it welds none), so that it falls mid-seam with the arc on.

#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_generator.h"
#include "timeline_rules.h"

namespace generated_programs {

struct RunEnding
{
    enum class Kind { Stop, PauseAndPlay, AgentEnded, AgentKilled };

    Kind kind = Kind::Stop;
    double at = 0.0; // simulated seconds from the start of the run

    // Chooses an ending the form can have and its moment, from the events
    // of the same program's unbroken run.
    static RunEnding choose(std::mt19937_64& rng, WelderForm form, const nlohmann::json& events)
    {
        std::vector<Kind> kinds{Kind::Stop, Kind::PauseAndPlay};
        if (form == WelderForm::Device || form == WelderForm::DirectDriver)
            kinds.insert(kinds.end(), {Kind::AgentEnded, Kind::AgentKilled});
        RunEnding ending;
        ending.kind = kinds[std::uniform_int_distribution<std::size_t>(0, kinds.size() - 1)(rng)];
        const double share = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        const auto stretches = TimelineRules::burningStretches(events);
        if (!stretches.empty()) {
            const auto& [from, to]
                = stretches[std::uniform_int_distribution<std::size_t>(0, stretches.size() - 1)(rng)];
            ending.at = from + share * (to - from);
        } else {
            const double end = events.empty() ? 0.0 : events.back().value("t", 0.0);
            ending.at = share * end;
        }
        return ending;
    }

    bool endsWeldAgent() const { return kind == Kind::AgentEnded || kind == Kind::AgentKilled; }

    // The ends a run may have after it.
    RunExpectation expectation() const
    {
        switch (kind) {
        case Kind::Stop:
            return {{"stopped"}};
        case Kind::PauseAndPlay:
            return {{"finished"}};
        case Kind::AgentEnded:
        case Kind::AgentKilled:
            // Once weld_agent is gone the program's next call to it fails;
            // a program that makes none finishes.
            return {{"error", "finished"}};
        }
        return {};
    }

    std::string describe() const
    {
        static const char* const names[]
            = {"stopped", "paused and played on", "weld_agent ended (SIGTERM)", "weld_agent killed (SIGKILL)"};
        return std::string(names[static_cast<int>(kind)]) + " at t=" + std::to_string(at) + " s";
    }
};

} // namespace generated_programs
