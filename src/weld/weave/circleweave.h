#pragma once

#include <utility>

#include "weave/weldmath.h"

// Circle ("SPIRAL") weaving is done by the controller; this calculator only
// names it.
class CircleWeave : public WeldMath
{
public:
    std::string getWeldMathName() override;
    weld_common_datatype::welder_move::WeaveType getWeaveType() override;
};

// The controller limits nothing here: always (0, 0).
std::pair<double, double> getLimitSpeedRange(const double& speed);
