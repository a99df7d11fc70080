/*
 * Walks the run's call stack outward from the reported line, moving the line to a caller's only
 * while that caller's node stands below the last node accepted.
 */
#include "run_end_line.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <velk_scope/script_line_nodes.h>
#include <velk_scope/tree_node.h>

namespace {

// Strict: a node does not stand below itself, and a null on either side gives false, so a caller
// line without a node ends the walk.
bool standsBelow(const std::shared_ptr<tesk::velk_scope::TreeNode>& node,
    const std::shared_ptr<tesk::velk_scope::TreeNode>& above)
{
    for (auto parent = node ? node->getParent() : nullptr; parent; parent = parent->getParent()) {
        if (parent == above)
            return true;
    }
    return false;
}

} // namespace

nlohmann::json RunEndLine::placed(const tesk::velk_scope::ScriptLineNodes& scriptLines, nlohmann::json run)
{
    const int line = run.value("line", 0);
    const nlohmann::json stack = run.value("stack", nlohmann::json::array());
    if (line <= 0 || !stack.is_array())
        return run;
    std::vector<int> lines;
    // A non-integer entry becomes 0, which cannot match the positive line.
    for (const auto& entry : stack)
        lines.push_back(entry.is_number_integer() ? entry.get<int>() : 0);
    auto at = std::find(lines.begin(), lines.end(), line);
    if (at == lines.end())
        return run;
    auto node = scriptLines.nodeAt(line);
    int told = line;
    for (++at; at != lines.end() && node; ++at) {
        const auto caller = scriptLines.nodeAt(*at);
        if (caller == node)
            continue; // a function of the same node's, calling the one before
        if (!standsBelow(caller, node))
            break;
        node = caller;
        told = *at;
    }
    run["line"] = told;
    return run;
}
