#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The stored tables of process rows as a whole. The screen gives each row
// its own id and lists the ids of both tables in "processParameterId", the
// list the weld start offers its rows from (an installation saved before
// lists those of the table saved last). A stored list that names other rows
// than the tables hold would offer a row without its values, welded with
// nothing: such an installation is refused when it is loaded, naming the
// key and the row. What a row holds is judged where a node uses it
// (ProcessRowLimits), and the process table says which row cannot be used
// and why (ProcessRowCells), so that a row no node uses never stops a
// program. A row without an id it can be found by is listed by no list.
class ProcessRowTables
{
public:
    ProcessRowTables() = delete;

    // The first such fault, "installation key 'processParameterId' lists
    // row 2, which 'processParameters' does not hold"; empty when there is
    // none.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
