#pragma once

// The values the welder is given at each strike, read off a run, against
// the values the program names for that strike (ProgramShape): the analog
// set-points of the I/O form, the weld_agent calls of the device forms, the
// laser's peak power; and, for the direct driver, what its welder was
// given at each of its strikes against what the run sent it. The forms
// agree: every value is judged in amperes and volts (the laser: its peak
// power), whatever the form gave the welder.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_shape.h"
#include "strike_counter.h"
#include "timeline_rules.h"

namespace generated_programs {

// What one unit of a set-point is worth at the welder.
struct SetPointScale
{
    double amperesPerUnit = 1;
    double voltsPerUnit = 1;

    // The analog commands of the machine the generated installations name
    // (Atsen 350): 10 is 550 A, and 50 V.
    static SetPointScale atsen350Analog() { return {55.0, 5.0}; }
};

class StrikeValueRule
{
public:
    static constexpr const char* kValues = "each strike has the values in force for it";
    static constexpr const char* kDriverStrikes = "the direct driver's welder is struck as the run strikes it";

    // The set-points in force at each strike of the run (StrikeCounter's),
    // up to the runtime's own switch-off. A laser's power is the one its
    // start gives it in the same instant as the laser goes on.
    static std::vector<SetPoints> givenAtStrikes(const nlohmann::json& events, const ProgramShape& shape)
    {
        std::vector<SetPoints> given;
        WelderTrack welder;
        StrikeCounter counter;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (TimelineRules::isEndOfRunSwitchOff(events[i]))
                break;
            const bool was = welder.burning();
            welder.follow(events[i]);
            if (counter.follow(events[i], was, welder.burning()))
                given.push_back(shape.laser ? withLaserStart(welder.given, events, i) : welder.given);
        }
        return given;
    }

    // The set-points in force each time the run's lines switched the arc
    // on, strikes again after a pause or in place included.
    static std::vector<SetPoints> givenAtEveryArcOn(const nlohmann::json& events)
    {
        std::vector<SetPoints> given;
        WelderTrack welder;
        for (const auto& event : events) {
            if (TimelineRules::isEndOfRunSwitchOff(event))
                break;
            const bool was = welder.burning();
            welder.follow(event);
            if (!was && welder.burning())
                given.push_back(welder.given);
        }
        return given;
    }

    // Each strike the run made against the values the program names for
    // it. A run ended early made fewer; one with more strikes than the
    // program has is the strike count's to report.
    static std::vector<Violation> check(
        const std::vector<SetPoints>& given, const ProgramShape& shape, const SetPointScale& scale)
    {
        std::vector<Violation> found;
        const auto& expected = shape.strikeValues;
        if (shape.dryRun || given.size() > expected.size())
            return found;
        for (std::size_t i = 0; i < given.size(); ++i) {
            const StrikeValues& want = expected[i];
            const SetPoints& got = given[i];
            const bool same = shape.laser ? near(got.power, want.power)
                                          : near(got.current * scale.amperesPerUnit, want.current)
                    && near(got.voltage * scale.voltsPerUnit, want.voltage);
            if (same)
                continue;
            std::ostringstream detail;
            detail << "strike " << i + 1 << ", " << want.whose << ": struck with ";
            if (shape.laser)
                detail << got.power << " peak power where " << want.power << " is in force";
            else
                detail << got.current * scale.amperesPerUnit << " A, " << got.voltage * scale.voltsPerUnit
                       << " V where " << want.current << " A, " << want.voltage << " V are in force";
            found.push_back({kValues, detail.str()});
        }
        return found;
    }

    // The direct driver's welder against the run: struck as often as the
    // run's lines switched the arc on, each time with the current and
    // voltage the run had given weld_agent.
    static std::vector<Violation> checkDriver(const std::vector<SetPoints>& sent, const std::vector<SetPoints>& driven)
    {
        if (driven.empty() && !sent.empty())
            return {{kDriverStrikes,
                "the direct driver's welder was never struck; the run struck the arc " + std::to_string(sent.size())
                    + " times"}};
        if (driven.size() != sent.size())
            return {{kDriverStrikes,
                "the direct driver's welder was struck " + std::to_string(driven.size()) + " times, the run "
                    + std::to_string(sent.size())}};
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (near(driven[i].current, sent[i].current) && near(driven[i].voltage, sent[i].voltage))
                continue;
            std::ostringstream detail;
            detail << "strike " << i + 1 << ": the direct driver's welder was given " << driven[i].current << " A, "
                   << driven[i].voltage << " V; the run sent " << sent[i].current << " A, " << sent[i].voltage << " V";
            return {{kDriverStrikes, detail.str()}};
        }
        return {};
    }

private:
    // Equal but for the six significant digits the script writes.
    static bool near(double a, double b) { return std::abs(a - b) <= 1e-4 * std::max(1.0, std::abs(b)); }

    // The laser's start sets its scanning frequency and its power in the
    // same instant as the laser goes on (an output already at its value
    // records nothing): the rows' rise is one step, so that first power
    // is the peak the start gives, whatever a weld-parameters node right
    // after it sets.
    static SetPoints withLaserStart(SetPoints atStrike, const nlohmann::json& events, std::size_t strike)
    {
        const double t = events[strike].value("t", 0.0);
        for (std::size_t i = strike + 1; i < events.size(); ++i) {
            const auto& event = events[i];
            if (event.value("kind", std::string()) != "output" || event.value("t", 0.0) != t
                || !event.contains("analog_port"))
                break;
            if (event.value("role", std::string()) == "peak power") {
                atStrike.power = event.value("value", 0.0);
                break;
            }
        }
        return atStrike;
    }
};

} // namespace generated_programs
