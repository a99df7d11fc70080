#pragma once

#include "foundation/weld_common_datatype.h"

// What a spot point asks of the spot-weld project it stands in: the
// standard spot values its points use while their standard-parameter
// setting is on.
class SpotStandardValues
{
public:
    // time, current, voltage (arc) or time, peak power, scanning frequency
    // (laser).
    struct Values
    {
        double time = 0;
        double first = 0;
        double second = 0;
    };

    virtual ~SpotStandardValues() = default;

    // The values of a welding type; any type but laser welding is given the
    // arc spot's.
    virtual Values standardSpotValues(weld_common_datatype::welder::WelderType type) const = 0;
};
