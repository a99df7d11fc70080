#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The ranges of the installation's stored values that the data model
// cannot know: the 16-bit keys (stored as int, they would be cut to their
// low 16 bits), the keys of a selector (the welding process, the welder's
// drive, the tool voltage), the keys whose default would drive the welder
// otherwise than stored when they hold a value of another type, the process
// rows as far as they can be read (ProcessRowCells), whose tables must have
// ids of their own (ProcessRowTables), and the calibration curves of the
// user-defined machines as far as they can be read (CalibrationRecords). A
// stored installation with such a value is refused as a whole rather than
// read as some other value.
class InstallationValueRanges
{
public:
    // Names the first key whose stored value is out of range, with the value
    // and the range; empty when every value fits.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
