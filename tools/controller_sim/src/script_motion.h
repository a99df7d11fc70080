#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "joint_path.h"
#include "tool_path.h"

namespace controller_sim {

class ArmKinematics;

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
    // The last move: its recorded tool path, the joints it started from,
    // the tool's way (empty for a joint move) and the tool offset it was
    // made with, and the simulated times it starts and ends.
    nlohmann::json path = nlohmann::json::array();
    std::vector<double> from;
    ToolPath toolPath;
    std::vector<double> moveTcpOffset;
    double start = 0.0;
    double end = 0.0;

    // A new move begins: what was worked out for the last one goes.
    void begin(std::vector<double> fromJoints, ToolPath way, double startTime, double endTime);
    // The share of the last move done at simulated time `t` (0 to 1).
    double doneAt(double t) const;
    // The joint angles the arm goes through on the last move: along the
    // tool's way for a straight or circular move (in joint space where the
    // way cannot be followed), every joint at its share of the way for a
    // joint move. Worked out when first asked for.
    const JointPath& jointPath(const ArmKinematics& kinematics);
    // Where the joints are at `t`, as the arm moves.
    std::vector<double> jointsAt(double t, const ArmKinematics& kinematics);
    // The recorded tool path from where the arm is at `t` on.
    nlohmann::json pathFrom(double t) const;

private:
    std::optional<JointPath> jointPath_;
};

} // namespace controller_sim
