#pragma once

#include <memory>
#include <vector>

#include <velk_scope/tree_node.h>

namespace tesk::velk_scope {

// Which tree node wrote each line of a script: the lines a node writes
// itself are its own, its children's lines theirs; the lines written outside
// any node (the host's declarations, the installation's) are nobody's. Kept
// as the lines where the writer passes from one node to another, so that a
// woven program of some hundred thousand lines holds one entry a node, not
// one a line. The nodes are not kept alive: a node removed since is nobody.
class ScriptLineNodes
{
public:
    // From `line` (counted from 1) on, the lines are `node`'s (null: nobody's).
    // Lines come in order: a `line` before the last one given is not taken.
    void beginAt(int line, const std::shared_ptr<TreeNode>& node);
    // The script holds `lines` lines; a line past them is nobody's.
    void endAfter(int lines) { m_lineCount = lines; }

    // The node that wrote `line`; null for a line nobody wrote, one outside
    // the script, or a node that is gone.
    std::shared_ptr<TreeNode> nodeAt(int line) const;

private:
    struct Start
    {
        int line;
        std::weak_ptr<TreeNode> node;
        const TreeNode* identity;
    };
    std::vector<Start> m_starts;
    int m_lineCount = 0;
};

} // namespace tesk::velk_scope
