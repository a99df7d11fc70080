#pragma once

#include <vector>

namespace controller_sim {

// The joint angles an arm passes through on a move, evenly spaced along it
// in time: two for a joint move (every joint at its share of the way), many
// for a move that carries the tool along a line or an arc. Between two of
// them every joint moves evenly.
class JointPath
{
public:
    using Joints = std::vector<double>;

    // At least one set of joint angles.
    explicit JointPath(std::vector<Joints> waypoints);
    static JointPath straight(const Joints& from, const Joints& to);

    // Where the joints are at `share` (0 to 1) of the move.
    Joints at(double share) const;
    const Joints& end() const { return waypoints_.back(); }

private:
    std::vector<Joints> waypoints_;
};

} // namespace controller_sim
