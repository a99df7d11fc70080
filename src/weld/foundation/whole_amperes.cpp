/*
 * Tests a current for a fractional part and words the refusal.
 */
#include "foundation/whole_amperes.h"

#include <QString>
#include <cmath>

bool WholeAmperes::isWhole(double amperes)
{
    // Infinity equals its own truncation, so it has to be excluded separately.
    return std::isfinite(amperes) && std::trunc(amperes) == amperes;
}

std::string WholeAmperes::refusal(double amperes, const std::string& quantity)
{
    return "holds the " + quantity + " " + QString::number(amperes, 'g', 15).toStdString()
        + " A: currents are set in whole amperes";
}
