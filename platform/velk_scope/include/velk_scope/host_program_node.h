#pragma once

#include <memory>
#include <string>

#include <velk_scope/memory_data_model.h>
#include <velk_scope/program_node.h>
#include <velk_scope/tree_node_owner.h>

namespace tesk::velk_scope {

// A plug-in node of the reference host: the contribution its service made,
// the service's type name and the node's data model.
class HostProgramNode : public ProgramNode, public TreeNodeOwner
{
public:
    HostProgramNode(std::string typeName, std::shared_ptr<MemoryDataModel> dataModel);

    std::shared_ptr<ProgramNodeContribution> getProgramNodeContribution() const override;
    std::string getTypeName() const override;

    std::shared_ptr<MemoryDataModel> dataModel() const { return m_dataModel; }
    // Set once the service has made the contribution.
    void setContribution(std::shared_ptr<ProgramNodeContribution> contribution);
    // Drops the contribution when the program is closed.
    void release();

private:
    std::string m_typeName;
    std::shared_ptr<MemoryDataModel> m_dataModel;
    std::shared_ptr<ProgramNodeContribution> m_contribution;
};

} // namespace tesk::velk_scope
