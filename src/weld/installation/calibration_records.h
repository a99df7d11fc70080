#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The stored curve segments of the user-defined welding machines, checked
// when the installation is loaded. A conversion solves a segment's line for
// the analog command, so a segment whose slope is not a finite number (two
// points at one simulated value), or that does not rise, would command the
// full 10 V, or nothing, for any current; a record without a segment (a
// curve of fewer than two points) converts everything to 0. The screen
// saves no such curve; a stored one is refused, naming the key and the
// machine, rather than welded with.
class CalibrationRecords
{
public:
    CalibrationRecords() = delete;

    // The first such record, "installation key 'weldingMachineCurrentMatching'
    // (machine Type_1, segment 1) holds the slope k "inf", which is not a
    // number"; empty when every curve can convert.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
