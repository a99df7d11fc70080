#include <velk_scope/node_definedness.h>

namespace tesk::velk_scope {

bool NodeDefinedness::isDefined(ProgramNodeContribution& node)
{
    const auto known = m_answers.find(&node);
    if (known != m_answers.end())
        return known->second;
    const bool defined = node.isDefined();
    m_answers.emplace(&node, defined);
    return defined;
}

} // namespace tesk::velk_scope
