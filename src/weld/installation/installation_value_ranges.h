#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The ranges of the installation's stored values that the data model
// cannot know: the 16-bit keys (stored as int, they would be cut to their
// low 16 bits), the keys of a selector (the welding process, the welder's
// drive, the tool voltage), the keys whose default would drive the welder
// otherwise than stored when they hold a value of another kind than theirs
// (read by the attributes' one rule: a number that is exactly a value of
// the key's kind is read as it), and the id list of the process rows as
// far as it names them (ProcessRowTables). A stored installation with such
// a value is refused as a whole rather than read as some other value. What
// a node does with a value, a row (one that cannot be read as stored too)
// or a calibration curve is judged where the node uses it.
class InstallationValueRanges
{
public:
    // Names the first key whose stored value is out of range, with the value
    // and the range; empty when every value fits.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
