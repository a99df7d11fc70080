#pragma once

#include <memory>
#include <vector>

#include "foundation/weave_param.h"
#include "weave/weldmath.h"

namespace tesk {
namespace velk_sdk {
class RpcClient;
}
} // namespace tesk

// Trapezoid weave of a straight seam driven by dwell times and the travel
// speed: per period the path rises over `a` to one side, dwells there, and
// crosses over 2a to the other side.
class TrapezoidWeave : public WeldMath
{
public:
    std::string getWeldMathName() override;
    weld_common_datatype::welder_move::WeaveType getWeaveType() override;

    // int(distance / T + 1) with the period length T = (t1 + t2) * speed + 4a;
    // 0 when T is not a positive finite number or the count does not fit an int.
    int numberOfPeriods(const std::vector<double>& start, const std::vector<double>& end,
        const weld_common_datatype::welder_move::TrapezoidWeaveParam& param, const double& speed);

    // The angle of a flank against the seam, in radians.
    double getAngleWeaveAndForward(const weld_common_datatype::welder_move::TrapezoidWeaveParam& param);

    // Three poses per period, each keeping the orientation of start; empty
    // when no welding plane can be built, the period length is not positive
    // and finite, or the amplitude is zero or not finite. Errors of the
    // controller's pose maths reach the caller.
    std::vector<std::vector<double>> getWeavePathPointPose(const std::vector<double>& start,
        const std::vector<double>& end, const weld_common_datatype::welder_move::TrapezoidWeaveParam& param,
        std::shared_ptr<tesk::velk_sdk::RpcClient> client, const double& speed);
};
