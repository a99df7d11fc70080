#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace controller_sim {

// The script's motion state: where the tool is going, the joints that get
// it there, the tool offset, the weave in force, and the last move in
// simulated time, so that a move a pause or a hold interrupts can be told
// where the arm got to and what is left of it.
struct ScriptMotion
{
    std::vector<double> target;
    std::vector<double> joints;
    std::vector<double> tcpOffset;
    int circlePathMode = 0;
    bool speedFractionCritical = false;
    bool weaving = false;
    std::string weaveType;
    double weaveAmplitude = 0.0;
    double weaveWavelength = 0.0;
    double weaveDistance = 0.0;
    // The last move: its recorded tool path, the joints it started from and
    // the simulated times it starts and ends.
    nlohmann::json path = nlohmann::json::array();
    std::vector<double> from;
    double start = 0.0;
    double end = 0.0;

    // The share of the last move done at simulated time `t` (0 to 1).
    double doneAt(double t) const;
    // Where the joints are at `t`, as the arm moves: every joint at its
    // share of the way.
    std::vector<double> jointsAt(double t) const;
    // The recorded tool path from where the arm is at `t` on.
    nlohmann::json pathFrom(double t) const;
};

} // namespace controller_sim
