#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installation/calibration/analog_set_point.h"
#include "installation/process_rows/process_parameter_rows.h"

// What the values of a process row may be for the welder to be given them.
// Every value's range is the one its cell of the process table takes
// (ProcessRowCells), one table for both: a stored value the keypad would
// not have let in (a weave frequency of -2 Hz, an amplitude of 150 mm, an
// arc-end time of 3000 s) is refused where a node uses it. Within it the
// welder form takes less where it must: a seam at 0 mm/s never ends,
// weld_agent refuses a voltage above 50 V or a fraction of an ampere, and
// the I/O form's set-point must be one the analog output gives (not a cap,
// nor a 0 the machine or its curve turns it into). A value outside its
// limit would stop a run part-way after the arc has struck or weld with
// another value than the one stored. A stored row is judged only where a
// node uses it, so a row no node welds with never stops the installation
// from opening, and a node that sends such a value writes no script. A
// node's own current or voltage (a weld-parameters node, a spot) is judged
// by the limit of the row value it stands for.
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

    // What a node does with a value of its row: the torch moves at the
    // row's speed and weave wherever a node names the row, the welder is
    // given the strike values (set-points, laser power) and the end values
    // only where a node strikes or ends the arc with them. Flags, so that a
    // node judges what it sends.
    // The weave's frequency and geometry are used only where the torch
    // moves with a row that weaves: Motion brings them in for such a row.
    enum Use : int { Motion = 1, Strike = 2, End = 4, Weave = 8, EveryUse = Motion | Strike | End | Weave };

    // What the controller's analog output is given for a set-point: a
    // welding current or voltage by the welding machine's conversion, a
    // laser's power or frequency as it is. Where a program sends it there,
    // the welder must get the value itself: not a 0 or a cap the machine
    // turns it into, nor more than the output's 0 to 10.
    enum class Analog { None, Current, Voltage, Direct };
    using AnalogCommand = std::function<AnalogSetPoint(Analog, double)>;

    struct Limit
    {
        std::string label; // the row's label without its colon, "craft_voltage"
        std::string quantity; // "welding voltage"
        std::string unit; // "V"; empty for a plain number
        double minimum = 0;
        double maximum = 0;
        bool wholeAmperes = false;
        std::string whose; // whose range it is, when another's than the table's
        Use use = Strike;
        Analog analog = Analog::None; // what the I/O form commands on an analog output
        // The row keeps it as a whole number: a fraction would be read as
        // its whole part.
        bool whole = false;
        // The least the cell's keypad takes, where it is more than the
        // minimum (1 Hz of weave frequency): a refusal names the range the
        // cell takes, while a stored value it did not let in (0.5 Hz) is
        // judged by the minimum as before.
        double lowestEntry = 0;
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

    // The first value of a stored row that the welder cannot take, among
    // the values of the uses asked for; `command` judges the I/O form's
    // set-points on the analog output. A value the row does not hold (its
    // label missing or its value empty) is refused as well as one it holds
    // twice or that is not a finite number: the welder would be given 0, or
    // a value the row may not mean, in place of what was stored.
    static std::optional<Fault> fault(Welder welder, const ProcessParameterRows::StoredRow& row, int uses = EveryUse,
        const AnalogCommand& command = {});

    // What is wrong with one number judged by the limit of the row value
    // `label` ("holds the welding voltage 53 V, outside 0 to 50 V, ..."),
    // empty when the welder takes it or the value has no limit.
    static std::string valueFault(
        Welder welder, const std::string& label, double value, const AnalogCommand& command = {});
};
