/*
 * Identifies circle weaving by a fixed name and enum value, and answers (0, 0) as the speed range
 * whatever speed is given.
 */
#include "weave/circleweave.h"

std::string CircleWeave::getWeldMathName()
{
    return "CircleWeaveMath";
}

weld_common_datatype::welder_move::WeaveType CircleWeave::getWeaveType()
{
    return weld_common_datatype::welder_move::CIRCLE_WEAVE;
}

std::pair<double, double> getLimitSpeedRange(const double&)
{
    return {0.0, 0.0};
}
