#include "script_motion.h"

#include <algorithm>
#include <cmath>

namespace controller_sim {

double ScriptMotion::doneAt(double t) const
{
    const double whole = end - start;
    return whole > 0.0 ? std::clamp((t - start) / whole, 0.0, 1.0) : 1.0;
}

std::vector<double> ScriptMotion::jointsAt(double t) const
{
    if (from.size() != joints.size())
        return joints;
    const double done = doneAt(t);
    std::vector<double> at(joints.size());
    for (std::size_t i = 0; i < joints.size(); ++i)
        at[i] = from[i] + (joints[i] - from[i]) * done;
    return at;
}

nlohmann::json ScriptMotion::pathFrom(double t) const
{
    const std::size_t samples = path.size();
    const std::size_t first = samples ? static_cast<std::size_t>(std::floor(doneAt(t) * double(samples - 1))) : 0;
    nlohmann::json rest = nlohmann::json::array();
    for (std::size_t i = first; i < samples; ++i)
        rest.push_back(path[i]);
    return rest;
}

} // namespace controller_sim
