#include "installation/process_rows/process_row_tables.h"

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/attribute.h"
#include "installation/process_rows/process_parameter_rows.h"

namespace {

const char* const kIdListKey = "processParameterId";

struct Table
{
    const char* key;
    ProcessParameterRows::RowKind kind;
    std::vector<ProcessParameterRows::StoredRow> rows;

    // A row without an id it can be found by is named by no list.
    std::vector<int> ids() const
    {
        std::vector<int> all;
        for (const auto& row : rows) {
            if (row.id)
                all.push_back(*row.id);
        }
        std::sort(all.begin(), all.end());
        return all;
    }
};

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
    }
    // The screen lists the ids of both tables; an installation saved before
    // lists those of the table it saved last. An installation that stores
    // no list at all (made by hand) keeps being read as before.
    if (!model.isSet(kIdListKey))
        return std::string();
    std::vector<int> listed = tesk::velk_scope::readStored<std::vector<int>>(model, kIdListKey).value;
    const std::vector<int> arcIds = tables[0].ids();
    const std::vector<int> laserIds = tables[1].ids();
    std::vector<int> both = arcIds;
    both.insert(both.end(), laserIds.begin(), laserIds.end());
    std::sort(both.begin(), both.end());
    // A row whose id cannot be read was listed under what an earlier
    // reading made of it (2147483648 as -2147483648): as many listed ids
    // that no row holds are taken for such rows, so that the file opens and
    // the process table says what to change.
    std::size_t withoutId = 0;
    for (const Table& table : tables)
        withoutId += std::size_t(std::count_if(
            table.rows.begin(), table.rows.end(), [](const ProcessParameterRows::StoredRow& row) { return !row.id; }));
    std::vector<int> named;
    for (const int id : listed) {
        if (withoutId > 0 && !std::binary_search(both.begin(), both.end(), id))
            --withoutId;
        else
            named.push_back(id);
    }
    listed = named;
    std::vector<int> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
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
