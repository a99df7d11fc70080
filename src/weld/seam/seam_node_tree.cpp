/*
 * Finds what surrounds a node in the weld program by climbing parents from the node's own place in
 * the tree. Each call starts afresh from the program API and keeps no result, so the answers
 * follow the node when it is moved. An empty link on the way makes the whole answer empty.
 */
#include "seam/seam_node_tree.h"

#include "foundation/service_type_name.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

#include <velk_scope/program_api.h>
#include <velk_scope/program_model.h>

SeamNodeTree::SeamNodeTree(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
    tesk::velk_scope::ProgramNodeContribution* self, int weldStartLevels)
    : m_api(std::move(api))
    , m_self(self)
    , m_weldStartLevels(weldStartLevels)
{ }

std::shared_ptr<tesk::velk_scope::ProgramApi> SeamNodeTree::programApi() const
{
    return m_api ? m_api->getProgramApi() : nullptr;
}

SeamNodeTree::TreeNodePtr SeamNodeTree::ownTreeNode() const
{
    const auto api = programApi();
    const auto model = api ? api->getProgramModel() : nullptr;
    return model ? model->getTreeNode(m_self) : nullptr;
}

SeamNodeTree::TreeNodePtr SeamNodeTree::ancestor(int levels) const
{
    // Zero levels gives the node itself. The loop stops at the first empty parent, so a node with
    // two levels above it answers empty for three.
    TreeNodePtr node = ownTreeNode();
    for (int i = 0; i < levels && node; ++i)
        node = node->getParent();
    return node;
}

std::shared_ptr<WeldStartProgramNodeContribution> SeamNodeTree::weldStart() const
{
    return contributionOf<WeldStartProgramNodeContribution>(weldStartTree());
}

std::shared_ptr<WeldProgramNodeContribution> SeamNodeTree::weldRoot() const
{
    // The pattern's parent is the root that holds it.
    const auto pattern = weldPatternTree();
    // For a segment, one step below its weld start, the root is three steps up; for a bind point
    // it is four.
    return contributionOf<WeldProgramNodeContribution>(pattern ? pattern->getParent() : nullptr);
}

std::shared_ptr<WeldInstallationNode> SeamNodeTree::installation() const
{
    const auto api = programApi();
    if (!api)
        return nullptr;
    // The cast answers empty when the host returns no node or one of another type.
    return std::dynamic_pointer_cast<WeldInstallationNode>(
        api->getInstallationNode(serviceTypeName<WeldInstallationNodeService>()));
}

std::shared_ptr<tesk::velk_scope::UndoRedoManager> SeamNodeTree::undoManager() const
{
    const auto api = programApi();
    return api ? api->getUndoRedoManager() : nullptr;
}

bool SeamNodeTree::weldStartStrikesArc() const
{
    const auto start = weldStart();
    return start && start->writesArcStart();
}
