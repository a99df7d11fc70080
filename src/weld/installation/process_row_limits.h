#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installation/process_parameter_rows.h"

// What the values of a process row may be for the welder to be given them.
// A value outside its limit would stop a run part-way after the arc has
// struck (a seam at 0 mm/s never ends; weld_agent refuses a voltage above
// 50 V) or weld with another value than the one stored (a text that is not
// a number reads as 0, a whole-number field wraps around). The process table
// takes no such value, a stored installation holding one is refused when it
// is loaded, and a node that names such a row writes no script.
class ProcessRowLimits
{
public:
    ProcessRowLimits() = delete;

    // Who takes a row's values. An arc row as stored may later be welded
    // through the controller's I/O or through weld_agent: only what neither
    // form takes is refused when it is loaded, so that switching the form
    // never makes the installation unloadable; the form that drives the
    // welder refuses the rest when a program is written.
    enum class Welder { AnyArcForm, IoArc, DeviceArc, Laser };

    struct Limit
    {
        std::string label; // the row's label without its colon, "craft_voltage"
        std::string quantity; // "welding voltage"
        std::string unit; // "V"; empty for a plain number
        double minimum = 0;
        double maximum = 0; // infinite: no upper limit
        bool wholeAmperes = false;
        std::string whose; // whose range it is, when another's than the table's
    };

    struct Fault
    {
        std::string label;
        std::string what; // "holds the welding voltage 53 V, outside 0 to 50 V, ..."
    };

    // The welder as the installation now drives it: laser welding (type 1)
    // is the laser, arc welding goes through the I/O (communication 0) or
    // weld_agent; nothing for another welding type, which has no rows.
    static std::optional<Welder> welderOf(int weldTypeIndex, short communicationTypeIndex);
    static ProcessParameterRows::RowKind rowKindOf(Welder welder);

    // The limits of the row kind the welder takes, by stored order.
    static std::vector<Limit> limits(Welder welder);
    // The limit of one value; nothing for a value without one.
    static std::optional<Limit> limit(Welder welder, const std::string& label);

    // The first value of a row (its value texts in label order, as
    // ProcessParameterRows::storedRows gives them) that the welder cannot
    // take. A missing value reads 0 and is judged as 0; a value that is
    // there must be a finite number.
    static std::optional<Fault> fault(Welder welder, const std::vector<std::string>& valueTexts);
};
