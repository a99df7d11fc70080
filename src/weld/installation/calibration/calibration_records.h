#pragma once

#include <string>

#include "installation/calibration/calibration_curves.h"

// The stored curve segments of the user-defined welding machines as far as
// they can be read: a record that lacks its maximum or a label of a
// segment, or holds a value that is not a finite number (earlier versions
// wrote the slope "inf" where two points shared a simulated value), and
// every record of a machine whose name holds "/" (earlier renames let it
// in; the record's name ends at the first "/"). An installation opens
// whatever its curves hold: such a curve converts no set-point, the
// calibration page names it, and a node that would convert through it is
// refused where it is used, as a curve that does not rise somewhere is.
class CalibrationRecords
{
public:
    CalibrationRecords() = delete;

    // Why the curve of `machine` cannot be read from its stored segment
    // record ("its segment 1 holds the slope k "inf", which is not a
    // number"); empty when it can, or when there is no record to read.
    static std::string unreadable(const std::string& machine, const CalibrationCurves::LabelledValues& record,
        CalibrationCurves::Quantity quantity);
};
