/*
 * Ties a type name and a shared data model to the contribution that serves them; the contribution
 * is set after construction, so the getter returns null until setContribution has run.
 */
#include <velk_scope/host_program_node.h>

namespace tesk::velk_scope {

HostProgramNode::HostProgramNode(std::string typeName, std::shared_ptr<MemoryDataModel> dataModel)
    : m_typeName(std::move(typeName))
    , m_dataModel(std::move(dataModel))
{ }

std::shared_ptr<ProgramNodeContribution> HostProgramNode::getProgramNodeContribution() const
{
    return m_contribution;
}

std::string HostProgramNode::getTypeName() const
{
    return m_typeName;
}

void HostProgramNode::setContribution(std::shared_ptr<ProgramNodeContribution> contribution)
{
    m_contribution = std::move(contribution);
}

void HostProgramNode::release()
{
    // Only the contribution is dropped; the type name and the data model stay.
    m_contribution.reset();
}

} // namespace tesk::velk_scope
