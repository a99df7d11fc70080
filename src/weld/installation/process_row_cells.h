#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installation/process_parameter_rows.h"

// What each cell of the screen's process table takes: the range and kind of
// every value of a row, by its label. A stored row is checked against them
// when the installation is loaded, so that each value is read as it is
// stored: a whole-number field would otherwise wrap to its low bits or drop
// a fraction, and a value no cell takes (an amplitude of 99999999999 mm)
// would reach a robot script. What a welder form can be given beyond that
// (a speed above 0, weld_agent's 50 V) is judged where a node sends the
// value (ProcessRowLimits), so that a row no node welds with never stops the
// installation from opening.
class ProcessRowCells
{
public:
    ProcessRowCells() = delete;

    struct Cell
    {
        std::string label; // the row's label without its colon, "craft_speed"
        std::string fieldName; // the cell's line edit; empty for the weave selector
        std::string quantity; // "speed"
        std::string unit; // "mm/s"; empty for a plain number
        double minimum = 0;
        double maximum = 0;
        // The lowest a keypad entry may be: above the minimum only for the
        // weave frequency, where a woven seam at 0 Hz has no step (a stored
        // 0, on a row that does not weave, is kept).
        double lowestEntry = 0;
        bool whole = false; // the row keeps it as a whole number
        // The id is any whole number: rows are told apart by it, and the
        // screen gives new rows ids beyond the cell's 100.
        bool ranged = true;
    };

    // The cells of a row kind, from column 1 on, in the order of its labels.
    // The end values' maxima are the most any configured maximum lets the
    // cells take, the welder's own.
    static std::vector<Cell> cells(ProcessParameterRows::RowKind kind);

    struct Fault
    {
        std::string label; // the value's, without its colon; empty for the row's labels
        std::string what; // "holds the speed 1001 mm/s, outside 0 to 1000 mm/s"
    };
    // The first thing of a stored row that no cell would show as stored: its
    // labels (each of its kind once, no value without one), then each value
    // in label order (none, not a finite number, a fraction where a whole
    // number is kept, outside its cell's range).
    static std::optional<Fault> fault(ProcessParameterRows::RowKind kind, const ProcessParameterRows::StoredRow& row);
};
