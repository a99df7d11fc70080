#include "installation/process_rows/process_row_tables.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/attribute.h"
#include "installation/process_rows/process_parameter_rows.h"
#include "installation/process_rows/process_row_cells.h"

namespace {

const char* const kIdListKey = "processParameterId";

struct Table
{
    const char* key;
    ProcessParameterRows::RowKind kind;
    std::vector<ProcessParameterRows::StoredRow> rows;

    std::vector<int> ids() const
    {
        std::vector<int> all;
        for (const auto& row : rows)
            all.push_back(row.id);
        std::sort(all.begin(), all.end());
        return all;
    }
};

// A row is named by its id as stored (one an int cannot hold too); one
// without an id that is a number by its place in the list.
std::string rowPlace(const Table& table, std::size_t position)
{
    const ProcessParameterRows::StoredRow& row = table.rows[position];
    bool readable = false;
    const double id = QString::fromStdString(row.valueTexts.front()).toDouble(&readable);
    const std::string name = row.labelled.front() && readable && std::isfinite(id)
        ? "row " + QString::number(id, 'g', 15).toStdString()
        : "row text " + std::to_string(position + 1);
    return "installation key '" + std::string(table.key) + "' (" + name;
}

// A row whose values cannot be read as stored. Two rows with one id (the
// keypads of earlier versions let an id be typed twice) load: a node that
// names the id is refused, since which of them it means cannot be told.
std::string rowFault(const Table& table)
{
    for (std::size_t position = 0; position < table.rows.size(); ++position) {
        if (const auto fault = ProcessRowCells::fault(table.kind, table.rows[position])) {
            const std::string value = fault->label.empty() ? std::string() : ", " + fault->label;
            return rowPlace(table, position) + value + ") " + fault->what;
        }
    }
    return std::string();
}

// What the id list misses or holds beyond the rows of `tables`, one table or
// both.
std::string listFault(const std::vector<int>& listed, const std::vector<const Table*>& tables)
{
    const std::string list = "installation key '" + std::string(kIdListKey) + "'";
    const auto holding = [&tables](int id) -> const Table* {
        for (const Table* table : tables) {
            const std::vector<int> held = table->ids();
            if (std::binary_search(held.begin(), held.end(), id))
                return table;
        }
        return nullptr;
    };
    std::map<int, int> times;
    for (const int id : listed) {
        int rows = 0;
        for (const Table* table : tables) {
            const std::vector<int> held = table->ids();
            rows += int(std::count(held.begin(), held.end(), id));
        }
        if (rows == 0)
            return list + " lists row " + std::to_string(id) + ", which '" + tables.front()->key + "' does not hold";
        if (++times[id] > rows)
            return list + " lists row " + std::to_string(id) + " twice";
    }
    for (const Table* table : tables) {
        for (const int id : table->ids()) {
            if (!times.count(id))
                return list + " does not list row " + std::to_string(id) + " of '" + holding(id)->key + "'";
        }
    }
    return std::string();
}

bool holdsAll(const std::vector<const Table*>& tables, const std::vector<int>& listed)
{
    return std::all_of(listed.begin(), listed.end(), [&tables](int id) {
        return std::any_of(tables.begin(), tables.end(), [id](const Table* table) {
            const std::vector<int> held = table->ids();
            return std::binary_search(held.begin(), held.end(), id);
        });
    });
}

} // namespace

std::string ProcessRowTables::problem(const tesk::velk_scope::DataModel& model)
{
    Table tables[] = {{"processParameters", ProcessParameterRows::RowKind::Arc, {}},
        {"lasProcessParameters", ProcessParameterRows::RowKind::Laser, {}}};
    for (Table& table : tables) {
        const auto labels = table.kind == ProcessParameterRows::RowKind::Laser ? ProcessParameterRows::laserLabels()
                                                                               : ProcessParameterRows::arcLabels();
        table.rows = ProcessParameterRows::storedRows(model.get(table.key, std::vector<std::string>{}), labels);
        if (std::string fault = rowFault(table); !fault.empty())
            return fault;
    }
    // The screen lists the ids of both tables; an installation saved before
    // lists those of the table it saved last. An installation that stores
    // no list at all (made by hand) keeps being read as before.
    if (!model.isSet(kIdListKey))
        return std::string();
    std::vector<int> listed = tesk::velk_scope::readStored<std::vector<int>>(model, kIdListKey).value;
    std::vector<int> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<int> arcIds = tables[0].ids();
    const std::vector<int> laserIds = tables[1].ids();
    std::vector<int> both = arcIds;
    both.insert(both.end(), laserIds.begin(), laserIds.end());
    std::sort(both.begin(), both.end());
    if (sorted == arcIds || sorted == laserIds || sorted == both)
        return std::string();
    // Judged against the table whose rows it names, both when it names rows
    // of each; else against the welding type's.
    const Table* own = &tables[tesk::velk_scope::readStored<int>(model, "weldTypeIndex").value == 1 ? 1 : 0];
    const Table* other = own == &tables[0] ? &tables[1] : &tables[0];
    for (const std::vector<const Table*>& named : {std::vector<const Table*>{own}, std::vector<const Table*>{other},
             std::vector<const Table*>{&tables[0], &tables[1]}}) {
        if (holdsAll(named, listed))
            return listFault(listed, named);
    }
    return listFault(listed, {own});
}
