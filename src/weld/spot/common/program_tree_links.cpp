#include "spot/common/program_tree_links.h"

#include <velk_scope/program_model.h>
#include <velk_scope/program_node.h>

#include "foundation/service_type_name.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "program_root/weld/weld_program_node_contribution.h"

ProgramTreeLinks::ProgramTreeLinks(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
                                   tesk::velk_scope::ProgramNodeContribution* self)
    : m_api(std::move(api))
    , m_self(self)
{
}

std::shared_ptr<tesk::velk_scope::ProgramApi> ProgramTreeLinks::programApi() const
{
    return m_api ? m_api->getProgramApi() : nullptr;
}

std::shared_ptr<tesk::velk_scope::UndoRedoManager> ProgramTreeLinks::undoManager() const
{
    const auto api = programApi();
    return api ? api->getUndoRedoManager() : nullptr;
}

std::shared_ptr<tesk::velk_scope::TreeNode> ProgramTreeLinks::ownTreeNode() const
{
    const auto api = programApi();
    const auto model = api ? api->getProgramModel() : nullptr;
    return model ? model->getTreeNode(m_self) : nullptr;
}

std::shared_ptr<tesk::velk_scope::TreeNode> ProgramTreeLinks::parentTreeNode() const
{
    const auto own = ownTreeNode();
    return own ? own->getParent() : nullptr;
}

std::shared_ptr<WeldProgramNodeContribution> ProgramTreeLinks::weldRoot() const
{
    for (auto node = parentTreeNode(); node; node = node->getParent()) {
        if (auto root = std::dynamic_pointer_cast<WeldProgramNodeContribution>(contributionOf(node)))
            return root;
    }
    return nullptr;
}

std::shared_ptr<WeldInstallationNode> ProgramTreeLinks::installation() const
{
    const auto api = programApi();
    if (!api)
        return nullptr;
    return std::dynamic_pointer_cast<WeldInstallationNode>(
        api->getInstallationNode(serviceTypeName<WeldInstallationNodeService>()));
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> ProgramTreeLinks::contributionOf(
    const std::shared_ptr<tesk::velk_scope::TreeNode>& node)
{
    const auto programNode = node ? node->getProgramNode() : nullptr;
    return programNode ? programNode->getProgramNodeContribution() : nullptr;
}

void ProgramTreeLinks::record(const std::string& action, std::function<void()> change) const
{
    if (const auto undo = undoManager())
        undo->recordChanges(action, std::move(change));
    else
        change();
}
