/*
 * Walks a node tree depth first and remembers the last weld-parameters node met, so successive
 * follow calls must come in script order.
 */
#include "weld_start/weld_parameters/weld_parameters_in_force.h"

#include "program_common/node_context.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

void WeldParametersInForce::follow(const TreeNodePtr& node)
{
    if (!node || node->isSuppressed())
        return;
    // Its own lines come first, then its children's.
    if (auto parameters = NodeContext::contributionOf<WeldParametersProgramNodeContribution>(node))
        m_current = std::move(parameters);
    // The recursion updates the same member, so a later descendant's values replace its parent's.
    for (const auto& child : node->getChildren())
        follow(child);
}
