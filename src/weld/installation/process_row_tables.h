#pragma once

#include <string>

#include <velk_scope/data_model.h>

// The stored tables of process rows as a whole, beside what each value may
// be (ProcessRowLimits). The screen writes every value of a row, gives each
// row of a table its own id and lists the ids of the table it saved last in
// "processParameterId", the list the weld start offers its rows from. A
// stored installation that breaks this would weld with something else than
// it shows: an empty value reads 0 (a seam at 0 A), of two rows with one id
// only the first is ever used, and a listed id without its row is offered
// and welds with nothing. Such an installation is refused when it is
// loaded, naming the key and the row, as a row with a value out of its
// range is.
class ProcessRowTables
{
public:
    ProcessRowTables() = delete;

    // The first such fault, "installation key 'processParameters' (row 1,
    // craft_current) holds no value"; empty when there is none.
    static std::string problem(const tesk::velk_scope::DataModel& model);
};
