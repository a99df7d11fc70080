/*
 * Describes the columns of the process table for each row kind and puts into words why a stored
 * row cannot be read. cells() supplies the descriptions, fault() checks a StoredRow against them
 * and stops at the first problem, and notice() wraps that problem in a message naming the row and
 * what to do. Cells and value texts are paired by position, so the cells must keep the label order
 * of ProcessParameterRows.
 */
#include "installation/process_rows/process_row_cells.h"

#include <QString>
#include <climits>
#include <cmath>

#include "foundation/shown_text.h"

namespace {

using Cell = ProcessRowCells::Cell;

Cell cell(const char* label, const char* fieldName, const char* quantity, const char* unit, double minimum,
    double maximum, bool whole)
{
    // Positional initialisation follows the member order of Cell. The third number is lowestEntry,
    // which starts out equal to the minimum, and the final true is ranged.
    return {label, fieldName, quantity, unit, minimum, maximum, minimum, whole, true};
}

// The columns both kinds of row begin with.
std::vector<Cell> leadingCells()
{
    Cell id = cell("ID", "raft_id", "id", "", 1, 100, true);
    // Sends the id through the whole-number and int checks in valueFault(), which cells with
    // ranged set skip.
    id.ranged = false;
    return {id, cell("plate_thickness", "plate_thickness", "plate thickness", "mm", 0, 100, true),
        cell("craft_speed", "craft_speed", "speed", "mm/s", 0, 1000, true)};
}

std::string number(double value)
{
    // Fifteen significant digits show 2147483648 in full, not in exponent form, and drop the
    // stored zeros, so 7.000000 reads as "7".
    return QString::number(value, 'g', 15).toStdString();
}

// What of one stored value text cannot be read; empty when it is a number
// (the id: a whole number from 0 to what an int holds, as the row is found
// by it). What a
// node does with the value is judged where it uses it.
std::string valueFault(const Cell& cell, const std::string& text)
{
    if (text.empty())
        return "holds no value";
    bool readable = false;
    const double value = QString::fromStdString(text).toDouble(&readable);
    const std::string holds = "holds the " + cell.quantity + " ";
    if (!readable || !std::isfinite(value))
        return holds + "\"" + ShownText::of(text) + "\", which is not a number";
    // Other cells are done once the text is a finite number: a speed of 5000 passes here although
    // the cell ends at 1000.
    if (cell.ranged)
        return std::string();
    // These tests refuse the same ids as ProcessParameterRows::wholeId(). The two must stay in
    // step, or a row could be left without an id and without a notice.
    if (std::trunc(value) != value)
        return holds + number(value) + ", which is not a whole number";
    if (value > INT_MAX)
        return holds + number(value) + ", which is too large: an id is at most " + std::to_string(INT_MAX);
    if (value < 0)
        return holds + number(value)
            + ", which is below 0: a weld start takes -1 for \"No\", a seam welded without an arc, and refuses "
              "every other id below 0";
    return std::string();
}

} // namespace

std::vector<Cell> ProcessRowCells::cells(ProcessParameterRows::RowKind kind)
{
    std::vector<Cell> all = leadingCells();
    if (kind == ProcessParameterRows::RowKind::Laser) {
        all.insert(all.end(),
            {cell("craft_power", "power", "laser power", "", 0, 10, false),
                cell("craft_las_frequency", "las_frequency", "laser frequency", "", 0, 5, false),
                cell("craft_ramp_time", "ramp_time", "ramp time", "ms", 0, 5000, true),
                cell("craft_slow_descent_time", "slow_descent_time", "slow-descent time", "ms", 0, 5000, true)});
        return all;
    }
    Cell frequency = cell("craft_frequency", "craft_frequency", "weave frequency", "Hz", 0, 100, false);
    // The keypads take whole numbers: 1 Hz is the least above 0 a woven
    // seam needs.
    frequency.lowestEntry = 1;
    // The order is that of the arc field list; swapping two entries would check and report one
    // value under the other's name.
    all.insert(all.end(),
        {cell("craft_current", "craft_current", "welding current", "A", 0, 550, false),
            cell("craft_voltage", "craft_voltage", "welding voltage", "V", -55, 55, false),
            cell("craft_weave", "", "weave shape", "", 0, 4, true), frequency,
            cell("craft_amplitude", "craft_amplitude", "weave amplitude", "mm", 0, 100, true),
            cell("craft_standing_time", "craft_standing_time", "dwell time", "ms", 0, 2000, true),
            cell("craft_hold_distance", "craft_hold_distance", "hold distance", "mm", 0, 100, true),
            cell("craft_angle", "craft_angle", "weave angle", "", 0, 100, false),
            cell("craft_direction", "craft_direction", "weave direction", "", 0, 100, true),
            cell("craft_off_voltage", "craft_off_voltage", "end voltage", "V", 0, 55, false),
            cell("craft_off_current", "craft_off_current", "end current", "A", 0, 550, false),
            cell("craft_arc_extinguishing_time", "craft_arc_extinguishing_time", "arc-end time", "s", 0, 2000, false)});
    return all;
}

std::optional<ProcessRowCells::Fault> ProcessRowCells::fault(
    ProcessParameterRows::RowKind kind, const ProcessParameterRows::StoredRow& row)
{
    // Labels are judged first because a missing one leaves an empty value text, which would
    // otherwise be reported as a cell that holds no value.
    if (!row.labelFault.empty())
        return Fault{std::string(), row.labelFault};
    const std::vector<Cell> all = cells(kind);
    for (std::size_t position = 0; position < all.size() && position < row.valueTexts.size(); ++position) {
        if (std::string what = valueFault(all[position], row.valueTexts[position]); !what.empty())
            return Fault{all[position].label, what};
    }
    return std::nullopt;
}

std::string ProcessRowCells::notice(
    ProcessParameterRows::RowKind kind, const ProcessParameterRows::StoredRow& row, std::size_t place)
{
    const auto found = fault(kind, row);
    if (!found)
        return std::string();
    // A row is named as its id is stored, one an int cannot hold too.
    std::string name = "The table's row " + std::to_string(place);
    // Reads the text again instead of using row.id, which is empty for ids such as 1.5 or
    // 2147483648, so that the message can still show them. With no numeric ID the row keeps its
    // place, as in "The table's row 3".
    if (!row.valueTexts.empty() && row.labelled.front()) {
        bool readable = false;
        const double id = QString::fromStdString(row.valueTexts.front()).toDouble(&readable);
        if (readable && std::isfinite(id))
            name = "Process row " + number(id);
    }
    const std::string value = found->label.empty() ? std::string() : " (" + found->label + ")";
    // Without an id no node can refer to the row, so the advice is about the ID cell, even if the
    // fault named is another one.
    if (!row.id) {
        return name + value + " " + found->what
            + ". No node can name the row: enter a whole number in its ID cell, or delete the row.";
    }
    // A stray piece makes ProcessRowLimits::fault() refuse every use of the row, hence "the row".
    // A missing or repeated label, or a bad value, concerns just the nodes that use that value.
    return name + value + " " + found->what + ". A node that uses "
        + (found->label.empty() && !row.strayPiece.empty() ? "the row" : "that value")
        + " is refused: enter the row's values in its cells, or delete the row.";
}
