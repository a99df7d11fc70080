#pragma once

// The rules every run of a welding program keeps, checked on the script
// runtime's timeline:
// - the run ends as it is meant to (normally, unless it was stopped or its
//   weld_agent went; a program that cannot run is refused before it is
//   handed over, naming its undefined nodes);
// - arc, gas and laser are off when a program that finished ends, before
//   the runtime's own end-of-run switch-off (however a run ends, the welder
//   itself is judged afterwards: WelderState);
// - the robot never travels with the arc on: no joint move, and no move to
//   a safe, approach, exit, transition or spot point, or to a bind point
//   after the first of its folder (where the seam before it ends), while
//   the arc burns;
// - the arc is struck once per seam group, spot and bead, no more, no less,
//   and never switched off and struck again where the torch stands (but
//   after a pause, which put out the arc that play strikes again).

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_shape.h"
#include "strike_counter.h"

namespace generated_programs {

struct Violation
{
    std::string rule;
    std::string detail;
};

// How a run is meant to end: a program left alone finishes; one that is
// stopped, or whose weld_agent goes, may end otherwise.
struct RunExpectation
{
    std::vector<std::string> endStates{"finished"};
};

// The set-points the welder was last given by the run's lines: the analog
// command values of the I/O and laser forms, amperes and volts through
// weld_agent. The controller's analog outputs are 0 when a run begins.
struct SetPoints
{
    double current = 0;
    double voltage = 0;
    double power = 0; // the laser's peak power
};

// The arc, gas and laser as the run's own lines switch them, and the
// set-points they give, event by event.
struct WelderTrack
{
    bool arc = false;
    bool gas = false;
    bool laser = false;
    SetPoints given;

    bool burning() const { return arc || laser; }

    // Follows one timeline event; the runtime's own end-of-run switch-off
    // is the caller's to tell apart.
    void follow(const nlohmann::json& event)
    {
        const std::string kind = event.value("kind", std::string());
        const std::string text = event.value("text", std::string());
        if (kind == "output" && event.contains("role") && event.contains("value") && event["value"].is_boolean()) {
            const std::string role = event["role"];
            const bool on = event["value"];
            if (role == "arc")
                arc = on;
            else if (role == "gas")
                gas = on;
            else if (role == "laser")
                laser = on;
        } else if (kind == "output" && event.contains("analog_port")
            && event.value("value", nlohmann::json()).is_number()) {
            const std::string role = event.value("role", std::string());
            const double value = event["value"];
            if (role == "current set-point")
                given.current = value;
            else if (role == "voltage set-point")
                given.voltage = value;
            else if (role == "peak power")
                given.power = value;
        } else if (kind == "device" && text.find(" failed") == std::string::npos) {
            followDeviceSetPoint(event);
            if (text.rfind("setWeldingStatus(1)", 0) == 0)
                arc = true;
            else if (text.rfind("setWeldingStatus(2)", 0) == 0)
                arc = false;
            else if (text.rfind("setGasStatus(1)", 0) == 0)
                gas = true;
            else if (text.rfind("setGasStatus(2)", 0) == 0)
                gas = false;
        }
    }

    // A set-point weld_agent took (a call cut by a stop reached no one).
    void followDeviceSetPoint(const nlohmann::json& event)
    {
        const auto params = event.value("params", nlohmann::json());
        if (event.value("cut", false) || !params.is_array() || params.size() != 1 || !params[0].is_number())
            return;
        const std::string method = event.value("method", std::string());
        if (method == "setCurrent")
            given.current = params[0];
        else if (method == "setVoltageSeparationModel")
            given.voltage = params[0];
    }

    std::string leftOn() const
    {
        std::string left;
        left += arc ? " arc" : "";
        left += gas ? " gas" : "";
        left += laser ? " laser" : "";
        return left;
    }
};

class TimelineRules
{
public:
    static constexpr const char* kRunEnds = "the run ends normally";
    static constexpr const char* kWelderOff = "arc, gas and laser off at the end";
    static constexpr const char* kNoTravelWithArc = "no travel with the arc on";
    static constexpr const char* kStrikes = "one strike per seam group, spot and bead";
    static constexpr const char* kNoRestrike = "no second strike of an arc that was just struck";

    static std::vector<Violation> check(const nlohmann::json& run, const nlohmann::json& events,
        const ProgramShape& shape, const RunExpectation& expected = {})
    {
        std::vector<Violation> found;
        const std::string state = run.value("state", std::string());
        if (std::find(expected.endStates.begin(), expected.endStates.end(), state) == expected.endStates.end())
            found.push_back({kRunEnds, run.dump()});
        const bool finished = state == "finished";
        WelderTrack welder;
        StrikeCounter counter;
        int strikes = 0;
        bool travelReported = false;
        for (const auto& event : events) {
            const std::string kind = event.value("kind", std::string());
            const std::string text = event.value("text", std::string());
            if (isEndOfRunSwitchOff(event)) {
                // A run that ended otherwise is judged by the welder itself
                // (WelderState); the switch-off is what the runtime is there for.
                if (!finished)
                    break;
                if (const std::string left = welder.leftOn(); !left.empty())
                    found.push_back({kWelderOff, "on at the end:" + left + " (" + text + ")"});
                break;
            }
            const bool wasBurning = welder.burning();
            welder.follow(event);
            if (kind == "move" && event.value("arc", false) && !travelReported) {
                const std::string why = travelWithArc(event, shape);
                if (!why.empty()) {
                    found.push_back({kNoTravelWithArc, why + " at t=" + number(event.value("t", 0.0)) + ": " + text});
                    travelReported = true;
                }
            }
            if (counter.follow(event, wasBurning, welder.burning()))
                ++strikes;
        }
        if (counter.restrikes() > 0)
            found.push_back(
                {kNoRestrike, std::to_string(counter.restrikes()) + " arcs switched off and struck again in place"});
        if (finished && strikes != shape.expectedStrikes())
            found.push_back({kStrikes,
                std::to_string(strikes) + " strikes, expected " + std::to_string(shape.expectedStrikes()) + " ("
                    + std::to_string(shape.seamGroups) + " seam groups, " + std::to_string(shape.spots) + " spots, "
                    + std::to_string(shape.beads) + " beads" + (shape.dryRun ? ", dry run" : "") + ")"});
        return found;
    }

    // The stretches of simulated time in which the program's own lines
    // keep the arc (or laser) burning, from strike to arc-off.
    static std::vector<std::pair<double, double>> burningStretches(const nlohmann::json& events)
    {
        std::vector<std::pair<double, double>> stretches;
        WelderTrack welder;
        double since = 0.0;
        for (const auto& event : events) {
            if (isEndOfRunSwitchOff(event))
                break;
            const bool was = welder.burning();
            welder.follow(event);
            const double now = event.value("t", 0.0);
            if (!was && welder.burning())
                since = now;
            else if (was && !welder.burning() && now > since)
                stretches.emplace_back(since, now);
        }
        return stretches;
    }

    // The runtime's own switch-off after the program has ended, which the
    // runtime marks.
    static bool isEndOfRunSwitchOff(const nlohmann::json& event) { return event.value("end_of_run", false); }

private:
    static std::string number(double value)
    {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    static bool samePosition(const std::vector<double>& a, const nlohmann::json& target)
    {
        if (!target.is_array() || target.size() < 3 || a.size() < 3)
            return false;
        for (std::size_t i = 0; i < 3; ++i)
            if (std::abs(a[i] - target[i].get<double>()) > 1e-4)
                return false;
        return true;
    }

    static std::string travelWithArc(const nlohmann::json& move, const ProgramShape& shape)
    {
        // A circle is seam: a full circle ends where the point before it
        // is, which may be a bind point.
        const std::string type = move.value("type", std::string());
        if (type != "moveJoint" && type != "moveLine")
            return std::string();
        const auto target = move.value("target", nlohmann::json());
        for (const auto& pose : shape.seamEnds)
            if (samePosition(pose, target))
                return std::string();
        if (type == "moveJoint")
            return "joint move with the arc on";
        for (const auto& pose : shape.travelPoses)
            if (samePosition(pose, target))
                return "move to a travel point with the arc on";
        return std::string();
    }
};

} // namespace generated_programs
