/*
 * Holds the waypoints of a move and interpolates linearly between the two neighbours of the
 * requested share.
 */
#include "joint_path.h"

#include <algorithm>
#include <cmath>

namespace controller_sim {

JointPath::JointPath(std::vector<Joints> waypoints)
    : waypoints_(std::move(waypoints))
{ }

JointPath JointPath::straight(const Joints& from, const Joints& to)
{
    return JointPath({from, to});
}

JointPath::Joints JointPath::at(double share) const
{
    const std::size_t pieces = waypoints_.size() - 1;
    // Written as a negation so that NaN also ends here, at the last waypoint.
    if (pieces == 0 || !(share < 1.0))
        return waypoints_.back();
    if (!(share > 0.0))
        return waypoints_.front();
    const double position = share * static_cast<double>(pieces);
    // Three waypoints and share 0.75 give position 1.5: piece 1, halfway. The min keeps i + 1 a
    // valid index if rounding lifts the position to pieces.
    const std::size_t i = std::min(pieces - 1, static_cast<std::size_t>(std::floor(position)));
    const double f = position - static_cast<double>(i);
    const Joints& a = waypoints_[i];
    const Joints& b = waypoints_[i + 1];
    Joints q(a.size());
    for (std::size_t j = 0; j < a.size(); ++j)
        q[j] = a[j] + (b[j] - a[j]) * f;
    return q;
}

} // namespace controller_sim
