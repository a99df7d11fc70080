/*
 * Maps script lines to the tree nodes that wrote them. Only the line where the writing node
 * changes is stored, in rising order, which lets nodeAt use a binary search.
 */
#include <algorithm>

#include <velk_scope/script_line_nodes.h>

namespace tesk::velk_scope {

void ScriptLineNodes::beginAt(int line, const std::shared_ptr<TreeNode>& node)
{
    if (!m_starts.empty() && line < m_starts.back().line)
        return;
    // A node that wrote nothing before the next one began leaves no entry.
    if (!m_starts.empty() && m_starts.back().line == line)
        m_starts.pop_back();
    // After the pop the previous entry may already be this node, as when a child wrote nothing and
    // its parent goes on.
    const TreeNode* before = m_starts.empty() ? nullptr : m_starts.back().identity;
    if (node.get() != before)
        m_starts.push_back({line, node, node.get()});
}

std::shared_ptr<TreeNode> ScriptLineNodes::nodeAt(int line) const
{
    if (line < 1 || line > m_lineCount)
        return nullptr;
    const auto after = std::upper_bound(
        m_starts.begin(), m_starts.end(), line, [](int wanted, const Start& start) { return wanted < start.line; });
    return after == m_starts.begin() ? nullptr : std::prev(after)->node.lock();
}

} // namespace tesk::velk_scope
