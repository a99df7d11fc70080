#include <velk_scope/node_definedness.h>
#include <velk_scope/undefined_reason.h>

namespace tesk::velk_scope {

const NodeDefinedness::Answer& NodeDefinedness::answerOf(ProgramNodeContribution& node)
{
    const auto known = m_answers.find(&node);
    if (known != m_answers.end())
        return known->second;
    Answer answer;
    answer.defined = node.isDefined();
    // Asked right away, while whatever the node answered from (its parent's
    // plan of the seam) still holds.
    if (!answer.defined)
        if (auto* reason = dynamic_cast<UndefinedReason*>(&node))
            answer.why = reason->whyNotDefined();
    return m_answers.emplace(&node, std::move(answer)).first->second;
}

bool NodeDefinedness::isDefined(ProgramNodeContribution& node)
{
    return answerOf(node).defined;
}

std::string NodeDefinedness::whyNotDefined(ProgramNodeContribution& node)
{
    return answerOf(node).why;
}

} // namespace tesk::velk_scope
