#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installation/process_rows/process_parameter_rows.h"

// What each cell of the screen's process table takes: the range and kind of
// every value of a row, by its label, for the cells' keypads and for the
// nodes that use the row alike (ProcessRowLimits takes its ranges from
// here), and what of a stored row cannot be read: its labels, each value
// there and a finite number, the id a whole number an int holds (rows are
// found by it). The process table says so of such a row; a node judges
// what it uses of a row, so that a row no node uses that way never stops
// a program, nor the installation from opening.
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
        // The lowest a keypad entry may be (the keypads take whole numbers):
        // above the minimum only for the weave frequency, 1 Hz, where a
        // woven seam at 0 Hz has no step (a stored 0, on a row that does not
        // weave, is kept, and so is a stored fraction such as 0.5 Hz).
        double lowestEntry = 0;
        bool whole = false; // the row keeps it as a whole number
        // The id is any whole number an int holds: rows are told apart by
        // it, and the screen gives new rows ids beyond the cell's 100.
        bool ranged = true;
    };

    // The cells of a row kind, from column 1 on, in the order of its labels.
    // The end values' maxima are the most any configured maximum lets the
    // cells take, the welder's own.
    static std::vector<Cell> cells(ProcessParameterRows::RowKind kind);

    struct Fault
    {
        std::string label; // the value's, without its colon; empty for the row's labels
        std::string what; // "holds the speed \"nan\", which is not a number"
    };
    // The first thing of a stored row that cannot be read: its labels (each
    // of its kind once, no value without one), then each value in label
    // order (none, not a finite number; an id that is not a whole number an
    // int holds).
    static std::optional<Fault> fault(ProcessParameterRows::RowKind kind, const ProcessParameterRows::StoredRow& row);

    // What the process table says of a stored row that cannot be read as
    // it stands: the row, by its id as stored (by its place, `place` from
    // 1, where it holds none that is a number), the first such fault, whom
    // it stops and what to change ("Process row 7 (craft_current) holds no
    // value. A node that uses that value is refused: enter the row's values
    // in its cells, or delete the row."); empty when it can be read.
    static std::string notice(
        ProcessParameterRows::RowKind kind, const ProcessParameterRows::StoredRow& row, std::size_t place);
};
