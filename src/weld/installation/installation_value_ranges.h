#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The ranges of the installation's stored values that the data model
// cannot know: the 16-bit keys (stored as int, they would be cut to their
// low 16 bits), the keys of a selector (the welding process, the welder's
// drive, the tool voltage), the process rows, each value by its label
// within what its cell of the table takes (ProcessRowCells), whose tables
// must have ids of their own (ProcessRowTables), and the calibration curves
// of the user-defined machines (CalibrationRecords). A stored
// installation with a value outside its key's range is refused as a whole
// rather than read as some other value.
class InstallationValueRanges
{
public:
    // Names the first key whose stored value is out of range, with the value
    // and the range; empty when every value fits.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
