#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The stored tables of process rows as a whole. The screen writes every
// value of a row under its label, within what its cell takes
// (ProcessRowCells), gives each row its own id and lists the ids of both
// tables in "processParameterId", the list the weld start offers its rows
// from (an installation saved before lists those of the table saved last).
// A stored installation that breaks this would weld with something else
// than it shows: a value read by its place rather than its label, an empty
// value read as 0 (a seam at 0 A), a listed id without its row offered and
// welded with nothing. Such an installation is refused when it is loaded,
// naming the key and the row, as a value that cannot be read is
// (ProcessRowCells). Two rows with one id, which earlier keypads let in,
// load and are shown; a node that names the id is refused.
class ProcessRowTables
{
public:
    ProcessRowTables() = delete;

    // The first such fault, "installation key 'processParameters' (row 1,
    // craft_current) holds no value"; empty when there is none.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
