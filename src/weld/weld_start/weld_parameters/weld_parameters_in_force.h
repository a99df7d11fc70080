#pragma once

#include <memory>

#include <velk_scope/tree_node.h>

class WeldParametersProgramNodeContribution;

// The one rule for the arc's (or the laser's) values in force at a place of
// a weld: those of the last weld-parameters node the script writes before
// that place since the weld start, wherever the node stands (among the weld
// start's children, in a folder there, between the weld start and a
// multi-layer pass), else the weld start's row. A weld-parameters node
// assigns the process variables where its lines run, so a strike again, an
// arc end and a bead take what the running script holds there, whatever
// the form. A node suppressed in the tree writes nothing, of its own or of
// its children.
class WeldParametersInForce
{
public:
    using TreeNodePtr = std::shared_ptr<tesk::velk_scope::TreeNode>;
    using Parameters = std::shared_ptr<WeldParametersProgramNodeContribution>;

    // Follows the script through the node and everything written below it.
    void follow(const TreeNodePtr& node);
    // The node whose values are in force after what was followed; empty
    // while the weld start's row is.
    const Parameters& current() const { return m_current; }

private:
    Parameters m_current;
};
