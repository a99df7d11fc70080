#include "installation/process_row_tables.h"

#include <algorithm>
#include <set>
#include <vector>

#include "installation/process_parameter_rows.h"

namespace {

const char* const kIdListKey = "processParameterId";

struct Table
{
    const char* key;
    std::vector<std::string> labels;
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

std::string rowPlace(const Table& table, int id)
{
    return "installation key '" + std::string(table.key) + "' (row " + std::to_string(id);
}

// An empty value where the text names its label, or a second row with an
// id the table already has.
std::string rowFault(const Table& table)
{
    std::set<int> seen;
    for (const auto& row : table.rows) {
        if (!seen.insert(row.id).second)
            return rowPlace(table, row.id) + ") holds a second row with the id " + std::to_string(row.id)
                + "; only the first would ever be used";
        for (std::size_t position = 0; position < row.given && position < row.valueTexts.size(); ++position) {
            if (!row.valueTexts[position].empty())
                continue;
            std::string label = table.labels[position];
            label.pop_back(); // its colon
            return rowPlace(table, row.id) + ", " + label + ") holds no value";
        }
    }
    return std::string();
}

// What the id list misses or holds beyond the rows of `table`.
std::string listFault(const std::vector<int>& listed, const Table& table)
{
    const std::string list = "installation key '" + std::string(kIdListKey) + "'";
    std::set<int> seen;
    for (const int id : listed) {
        if (!seen.insert(id).second)
            return list + " lists row " + std::to_string(id) + " twice";
    }
    const std::vector<int> held = table.ids();
    for (const int id : listed) {
        if (!std::binary_search(held.begin(), held.end(), id))
            return list + " lists row " + std::to_string(id) + ", which '" + table.key + "' does not hold";
    }
    for (const int id : held) {
        if (!seen.count(id))
            return list + " does not list row " + std::to_string(id) + " of '" + table.key + "'";
    }
    return std::string();
}

} // namespace

std::string ProcessRowTables::problem(const tesk::velk_scope::DataModel& model)
{
    Table tables[] = {{"processParameters", ProcessParameterRows::arcLabels(), {}},
        {"lasProcessParameters", ProcessParameterRows::laserLabels(), {}}};
    for (Table& table : tables) {
        table.rows
            = ProcessParameterRows::storedRows(model.get(table.key, std::vector<std::string>{}), table.labels.size());
        if (std::string fault = rowFault(table); !fault.empty())
            return fault;
    }
    // One list serves both tables: it names the rows of whichever the screen
    // saved last, so it must match one of them. An installation that stores
    // no list at all (made by hand) keeps being read as before.
    if (!model.isSet(kIdListKey))
        return std::string();
    std::vector<int> listed = model.get(kIdListKey, std::vector<int>{});
    std::vector<int> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    for (const Table& table : tables) {
        if (sorted == table.ids())
            return std::string();
    }
    const bool laser = model.get("weldTypeIndex", 0) == 1;
    return listFault(listed, tables[laser ? 1 : 0]);
}
