#pragma once

#include <QString>

#include "installation/process_rows/craft_param.h"
#include "weave/crescentweave.h"

// Why a linear segment cannot be woven, told the technician as what to
// change: the process row's value and the range its cell takes, or how long
// the segment must be and what frequency would fit the segment as it is.
// Sentences; the segment's undefined reason makes a clause of them.
class LinearWeaveProblem
{
public:
    using CraftParam = weld_common_datatype::weld_node_management::CraftParam;

    LinearWeaveProblem() = delete;

    // A weave moves along the seam only at a frequency above 0 Hz, whatever
    // its shape; empty for such a row.
    static QString ofFrequency(const CraftParam& row);
    // Why the crescent calculator fits no path (`fit.misfit` not None) for
    // the row's weave over the segment.
    static QString ofMisfit(const CrescentWeave::Fit& fit, const CraftParam& row);
};
