#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The stored curve segments of the user-defined welding machines, checked
// when the installation is loaded for what cannot be read: a record that
// names no machine, lacks its maximum or a label of a segment, or holds a
// value that is not a finite number (a slope "inf", two points at one
// simulated value). Such a record is refused, naming the key and the
// machine. A curve that can be read is kept whatever it holds: one that
// does not rise somewhere (earlier versions saved real values that fall or
// end flat) or has fewer than two points is judged where a node converts a
// set-point through it, and the calibration page shows it to be revised or
// deleted.
class CalibrationRecords
{
public:
    CalibrationRecords() = delete;

    // The first such record, "installation key 'weldingMachineCurrentMatching'
    // (machine Type_1, segment 1) holds the slope k "inf", which is not a
    // number"; empty when every curve can convert.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
