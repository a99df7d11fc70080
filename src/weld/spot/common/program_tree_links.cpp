/*
 * Answers a point's questions about its surroundings by looking them up afresh on each call; only
 * the API provider and the point's own contribution are kept. Tree answers start from
 * ownTreeNode(), the undo manager and installation from programApi(). Where a chain is followed
 * here, a missing link ends it with an empty pointer.
 */
#include "spot/common/program_tree_links.h"

#include <QDebug>

#include <velk_scope/program_model.h>
#include <velk_scope/program_node.h>

#include "foundation/service_type_name.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "program_common/weld_root_lookup.h"
#include "program_root/weld/weld_program_node_contribution.h"

// `self` is a plain pointer and not owned: the contribution must outlive this object.
ProgramTreeLinks::ProgramTreeLinks(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, tesk::velk_scope::ProgramNodeContribution* self)
    : m_api(std::move(api))
    , m_self(self)
{ }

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
    return WeldRootLookup::treeNodeOf(m_api, m_self);
}

std::shared_ptr<tesk::velk_scope::TreeNode> ProgramTreeLinks::parentTreeNode() const
{
    const auto own = ownTreeNode();
    return own ? own->getParent() : nullptr;
}

std::shared_ptr<WeldProgramNodeContribution> ProgramTreeLinks::weldRoot() const
{
    return WeldRootLookup::rootAbove(ownTreeNode());
}

// A node of another type under that service name also gives an empty result, through the cast.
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

// True means the teaching may go on, not that `inverse` was written: without a root it is returned
// with nothing stored. On false `inverse` also keeps its old text, since it is assigned last.
bool ProgramTreeLinks::storeFeatureOfTeaching(tesk::velk_scope::Attribute<std::string>& inverse) const
{
    const auto root = weldRoot();
    if (!root) {
        qWarning() << "{weld} a point taught outside a weld program: its coordinate system is left as it was";
        return true;
    }
    const auto text = WeldRootLookup::inverseForTeaching(*root, "the point");
    if (!text)
        return false;
    inverse = *text;
    return true;
}

// `change` must hold a function: without an undo manager it is called directly.
void ProgramTreeLinks::record(const std::string& action, std::function<void()> change) const
{
    if (const auto undo = undoManager())
        undo->recordChanges(action, std::move(change));
    else
        change();
}
