/*
 * Keeps one parsed set of stored rows and answers lookups by id from it. Every public method locks
 * the mutex and goes through parsed(), which refills the containers together when the texts,
 * labels or kind differ from those last parsed. There is a single set, so calls that alternate
 * between arc and laser rows parse again each time.
 */
#include "installation/process_rows/process_parameter_row_index.h"

// Call with m_mutex held: this may refill the members, and the reference it returns is to one of
// them.
const std::map<int, ProcessParameterRowIndex::CraftParam>& ProcessParameterRowIndex::parsed(
    const std::vector<std::string>& texts, const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind)
{
    if (!m_filled || kind != m_kind || texts != m_texts || labels != m_labels) {
        m_rows = ProcessParameterRows::parse(texts, labels, kind);
        m_storedRows.clear();
        m_ids.clear();
        m_idsHeldMoreThanOnce.clear();
        for (auto& stored : ProcessParameterRows::storedRows(texts, labels)) {
            if (!stored.id)
                continue;
            // Copied out first, because emplace() may move the row away before the id is used
            // again. A repeated id keeps its first row: ids 3, 5, 3 leave 3 and 5 in m_ids and 3
            // in m_idsHeldMoreThanOnce.
            const int id = *stored.id;
            if (m_storedRows.emplace(id, std::move(stored)).second)
                m_ids.push_back(id);
            else
                m_idsHeldMoreThanOnce.insert(id);
        }
        m_texts = texts;
        m_labels = labels;
        m_kind = kind;
        m_filled = true;
    }
    return m_rows;
}

std::map<int, ProcessParameterRowIndex::CraftParam> ProcessParameterRowIndex::rows(
    const std::vector<std::string>& texts, const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The caller gets a copy made under the lock, so a later refill cannot change what it holds.
    return parsed(texts, labels, kind);
}

std::optional<ProcessParameterRowIndex::CraftParam> ProcessParameterRowIndex::row(const std::vector<std::string>& texts,
    const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind, int id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto& all = parsed(texts, labels, kind);
    const auto found = all.find(id);
    if (found == all.end())
        return std::nullopt;
    return found->second;
}

std::vector<int> ProcessParameterRowIndex::ids(
    const std::vector<std::string>& texts, const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    parsed(texts, labels, kind);
    return m_ids;
}

std::optional<ProcessParameterRows::StoredRow> ProcessParameterRowIndex::storedRow(
    const std::vector<std::string>& texts, const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind,
    int id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    parsed(texts, labels, kind);
    const auto found = m_storedRows.find(id);
    if (found == m_storedRows.end())
        return std::nullopt;
    return found->second;
}

bool ProcessParameterRowIndex::heldMoreThanOnce(const std::vector<std::string>& texts,
    const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind, int id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    parsed(texts, labels, kind);
    return m_idsHeldMoreThanOnce.count(id) != 0;
}
