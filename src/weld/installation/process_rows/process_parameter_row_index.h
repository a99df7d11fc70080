#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installation/process_rows/process_parameter_rows.h"

// The stored process rows parsed once and kept by id. Writing a script asks
// for a row per node: parsing every row for each of them made a program of
// many nodes and many rows slow to write. The rows are parsed again only
// when the stored texts (or their kind) differ from those last parsed.
class ProcessParameterRowIndex
{
public:
    using CraftParam = ProcessParameterRows::CraftParam;

    // Every row by id.
    std::map<int, CraftParam> rows(const std::vector<std::string>& texts, const std::vector<std::string>& labels,
        ProcessParameterRows::RowKind kind);
    // One row; nothing when no row has the id.
    std::optional<CraftParam> row(const std::vector<std::string>& texts, const std::vector<std::string>& labels,
        ProcessParameterRows::RowKind kind, int id);
    // The rows' ids in stored order, each once; a row without an id it can
    // be found by has none.
    std::vector<int> ids(const std::vector<std::string>& texts, const std::vector<std::string>& labels,
        ProcessParameterRows::RowKind kind);
    // Whether more than one stored row has the id (earlier keypads let an
    // id be typed twice): which of them a node means cannot be told.
    bool heldMoreThanOnce(const std::vector<std::string>& texts, const std::vector<std::string>& labels,
        ProcessParameterRows::RowKind kind, int id);
    // One row as stored (the first with the id), before its values are read
    // as numbers; nothing when no row has the id.
    std::optional<ProcessParameterRows::StoredRow> storedRow(const std::vector<std::string>& texts,
        const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind, int id);

private:
    const std::map<int, CraftParam>& parsed(const std::vector<std::string>& texts,
        const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind);

    std::mutex m_mutex;
    bool m_filled = false;
    ProcessParameterRows::RowKind m_kind = ProcessParameterRows::RowKind::Arc;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_labels;
    std::map<int, CraftParam> m_rows;
    std::vector<int> m_ids;
    std::set<int> m_idsHeldMoreThanOnce;
    std::map<int, ProcessParameterRows::StoredRow> m_storedRows;
};
