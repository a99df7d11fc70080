#pragma once

// The rules every run of a welding program keeps, checked on the script
// runtime's timeline:
// - the run ends normally (a program that cannot run is refused before it
//   is handed over, naming its undefined nodes);
// - arc, gas and laser are off when the program ends, before the runtime's
//   own end-of-run switch-off;
// - the robot never travels with the arc on: no joint move, and no move to
//   a safe, approach, exit, transition or spot point, or to a bind point
//   after the first of its folder (where the seam before it ends), while
//   the arc burns;
// - the arc is struck once per seam group, spot and bead, no more, no less,
//   and never switched off and struck again where the torch stands (but at
//   a lone bind point, which breaks the seam where it stands).

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_shape.h"

namespace generated_programs {

struct Violation
{
    std::string rule;
    std::string detail;
};

class TimelineRules
{
public:
    static constexpr const char* kRunEnds = "the run ends normally";
    static constexpr const char* kWelderOff = "arc, gas and laser off at the end";
    static constexpr const char* kNoTravelWithArc = "no travel with the arc on";
    static constexpr const char* kStrikes = "one strike per seam group, spot and bead";
    static constexpr const char* kNoRestrike = "no second strike of an arc that was just struck";

    static std::vector<Violation> check(
        const nlohmann::json& run, const nlohmann::json& events, const ProgramShape& shape)
    {
        std::vector<Violation> found;
        if (run.value("state", std::string()) != "finished")
            found.push_back({kRunEnds, run.dump()});
        bool arc = false;
        bool gas = false;
        bool laser = false;
        int strikes = 0;
        int restrikes = 0;
        int restrikesAllowed = shape.dryRun ? 0 : shape.restrikesInPlace;
        double lastOff = -1.0;
        bool movedSinceOff = true;
        bool travelReported = false;
        for (const auto& event : events) {
            const std::string kind = event.value("kind", std::string());
            const std::string text = event.value("text", std::string());
            if (isEndOfRunSwitchOff(event)) {
                // A run that ended in an error is reported by its end; the
                // switch-off is what the runtime is there for.
                if (run.value("state", std::string()) != "finished")
                    break;
                std::string left;
                left += arc ? " arc" : "";
                left += gas ? " gas" : "";
                left += laser ? " laser" : "";
                if (!left.empty())
                    found.push_back({kWelderOff, "on at the end:" + left + " (" + text + ")"});
                arc = gas = laser = false;
                break;
            }
            const bool wasBurning = arc || laser;
            if (kind == "output" && event.contains("role") && event.contains("value") && event["value"].is_boolean()) {
                const std::string role = event["role"];
                const bool on = event["value"];
                if (role == "arc")
                    arc = on;
                else if (role == "gas")
                    gas = on;
                else if (role == "laser")
                    laser = on;
            } else if (kind == "device" && text.find(" failed") == std::string::npos) {
                if (text.rfind("setWeldingStatus(1)", 0) == 0)
                    arc = true;
                else if (text.rfind("setWeldingStatus(2)", 0) == 0)
                    arc = false;
                else if (text.rfind("setGasStatus(1)", 0) == 0)
                    gas = true;
                else if (text.rfind("setGasStatus(2)", 0) == 0)
                    gas = false;
            } else if (kind == "move" && event.value("arc", false) && !travelReported) {
                const std::string why = travelWithArc(event, shape);
                if (!why.empty()) {
                    found.push_back({kNoTravelWithArc, why + " at t=" + number(event.value("t", 0.0)) + ": " + text});
                    travelReported = true;
                }
            }
            if (kind == "move")
                movedSinceOff = true;
            const double now = event.value("t", 0.0);
            if (wasBurning && !(arc || laser)) {
                lastOff = now;
                movedSinceOff = false;
            }
            if (!wasBurning && (arc || laser)) {
                // Off and on again where the torch stands, within a moment:
                // the same arc struck twice.
                const bool inPlace = lastOff >= 0 && !movedSinceOff && now - lastOff < 0.3;
                if (inPlace && restrikesAllowed == 0) {
                    ++restrikes;
                } else {
                    restrikesAllowed -= inPlace ? 1 : 0;
                    ++strikes;
                }
            }
        }
        if (restrikes > 0)
            found.push_back({kNoRestrike, std::to_string(restrikes) + " arcs switched off and struck again in place"});
        if (run.value("state", std::string()) == "finished" && strikes != shape.expectedStrikes())
            found.push_back({kStrikes,
                std::to_string(strikes) + " strikes, expected " + std::to_string(shape.expectedStrikes()) + " ("
                    + std::to_string(shape.seamGroups) + " seam groups, " + std::to_string(shape.spots) + " spots, "
                    + std::to_string(shape.beads) + " beads" + (shape.dryRun ? ", dry run" : "") + ")"});
        return found;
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
