/*
 * Names the sine weave by string and by enum value, and reports both speed limits as zero whatever
 * the argument.
 */
#include "weave/sineweave.h"

std::string SineWeave::getWeldMathName()
{
    return "SineWeaveMath";
}

weld_common_datatype::welder_move::WeaveType SineWeave::getWeaveType()
{
    return weld_common_datatype::welder_move::SINE_WEAVE;
}

std::pair<double, double> SineWeave::getLimitSpeedRange(const double&)
{
    return {0.0, 0.0};
}
