/*
 * Climbs from a node's contribution to the weld program root above it, then asks that root which
 * frame a taught point is stored in. A caller gets the tree node first, passes it to the root
 * search, and hands the root found to the teaching functions, which take a reference and so need a
 * null check beforehand.
 */
#include "program_common/weld_root_lookup.h"

#include <velk_scope/program_api.h>
#include <velk_scope/program_model.h>
#include <velk_scope/program_node.h>

#include "program_root/weld/weld_program_node_contribution.h"

#include <QDebug>

std::shared_ptr<tesk::velk_scope::TreeNode> WeldRootLookup::treeNodeOf(
    const std::shared_ptr<tesk::velk_scope::ProgramApiProvider>& api,
    tesk::velk_scope::ProgramNodeContribution* contribution)
{
    // Each link is tested before the next is used, so a null at one stage comes out as a null
    // result.
    const auto programApi = api ? api->getProgramApi() : nullptr;
    const auto programModel = programApi ? programApi->getProgramModel() : nullptr;
    return programModel ? programModel->getTreeNode(contribution) : nullptr;
}

std::shared_ptr<WeldProgramNodeContribution> WeldRootLookup::rootAbove(
    const std::shared_ptr<tesk::velk_scope::TreeNode>& node)
{
    // The search begins at the parent, so a root passed in is not its own answer.
    for (auto ancestor = node ? node->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        const auto programNode = ancestor->getProgramNode();
        const auto root = programNode
            ? std::dynamic_pointer_cast<WeldProgramNodeContribution>(programNode->getProgramNodeContribution())
            : nullptr;
        if (root)
            return root;
    }
    return nullptr;
}

bool WeldRootLookup::usesUserFeature(WeldProgramNodeContribution& root)
{
    // The root writes a bare pose name for the base and tool frames only.
    const QString bare = QStringLiteral("p");
    // An empty inverse and the name "p" serve as a probe: "p" coming back unchanged means base or
    // tool.
    return root.getRunningPose(QString(), bare) != bare;
}

std::optional<std::string> WeldRootLookup::inverseForTeaching(
    WeldProgramNodeContribution& root, const std::string& point)
{
    QString inverse;
    try {
        inverse = root.obtainTheInverseCoordinateSystem();
    } catch (const std::exception& error) {
        // The failure is only logged; inverse stays empty and the test below decides whether that
        // matters.
        qWarning().noquote() << "{weld} the coordinate system of" << QString::fromStdString(point)
                             << "could not be computed:" << error.what();
    }
    if (inverse.isEmpty() && usesUserFeature(root)) {
        qWarning().noquote() << "{weld}" << QString::fromStdString(point)
                             << "is not defined: its feature's coordinate system is unknown";
        // No value means the point must stay undefined, whereas an empty string is a valid result
        // for base or tool, so callers must test for presence and not for emptiness.
        return std::nullopt;
    }
    return inverse.toStdString();
}
