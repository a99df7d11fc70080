#include "installation/process_rows/process_parameter_row_index.h"

const std::map<int, ProcessParameterRowIndex::CraftParam>& ProcessParameterRowIndex::parsed(
    const std::vector<std::string>& texts, const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind)
{
    if (!m_filled || kind != m_kind || texts != m_texts || labels != m_labels) {
        m_rows = ProcessParameterRows::parse(texts, labels, kind);
        m_valueTexts.clear();
        m_ids.clear();
        m_idsHeldMoreThanOnce.clear();
        for (auto& stored : ProcessParameterRows::storedRows(texts, labels)) {
            if (m_valueTexts.emplace(stored.id, std::move(stored.valueTexts)).second)
                m_ids.push_back(stored.id);
            else
                m_idsHeldMoreThanOnce.insert(stored.id);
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

std::optional<std::vector<std::string>> ProcessParameterRowIndex::valueTexts(const std::vector<std::string>& texts,
    const std::vector<std::string>& labels, ProcessParameterRows::RowKind kind, int id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    parsed(texts, labels, kind);
    const auto found = m_valueTexts.find(id);
    if (found == m_valueTexts.end())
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
