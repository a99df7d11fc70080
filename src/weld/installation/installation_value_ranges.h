#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The ranges of the installation's stored whole numbers that the data model
// cannot know: the 16-bit keys (stored as int, they would be cut to their
// low 16 bits), the welding process, which has two values, and the process
// rows, whose values must be ones a welder form can weld with
// (ProcessRowLimits) and whose tables must be whole, with ids of their own
// (ProcessRowTables). A stored
// installation with a value outside its key's range is refused as a whole
// rather than read as some other value.
class InstallationValueRanges
{
public:
    // Names the first key whose stored value is out of range, with the value
    // and the range; empty when every value fits.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
