#include "program_common/neighbour_node_adder.h"

#include <QDebug>
#include <QList>
#include <QObject>
#include <memory>

#include <velk_scope/program_node.h>

#include "foundation/weld_node_manage.h"
#include "program_common/child_numbering.h"
#include "program_common/node_context.h"
#include "program_common/node_numbering.h"

using weld_common_datatype::weld_node_management::WeldNodeManage;
using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {

std::string recordName(WeldNodeType kind)
{
    return WeldNodeManage().getWeldNodeInformationPtr(kind)->displayName;
}

} // namespace

std::string NeighbourNodeAdder::approachName()
{
    return recordName(WeldNodeType::APPROACH_NODE);
}

std::string NeighbourNodeAdder::weldStartName()
{
    return recordName(WeldNodeType::WELD_START_NODE);
}

std::string NeighbourNodeAdder::transitionName()
{
    return recordName(WeldNodeType::TRANSITION_NODE);
}

std::string NeighbourNodeAdder::spotName()
{
    return recordName(WeldNodeType::SPOT_NODE);
}

std::string NeighbourNodeAdder::spotWeldProjectName()
{
    return QObject::tr("SpotWeldProject").toStdString();
}

namespace {

// The numbers in use by the nodes titled with `displayName` below `parent`,
// for a new node of `kind`. A weld start numbers only the spot points added
// among its children.
QList<short> numbersInUse(
    const std::shared_ptr<tesk::velk_scope::TreeNode>& parent, NodeKind kind, const std::string& displayName)
{
    const auto parentNode = parent ? parent->getProgramNode() : nullptr;
    if (kind != NodeKind::Spot && parentNode && parentNode->getTypeName() == serviceTypeNameOf(NodeKind::WeldStart))
        return {};
    // The parent's kind, not its title, says whether it numbers: a parent the
    // user renamed still numbers its children.
    const auto numbering = NodeContext::contributionOf<ChildNumbering>(parent);
    return numbering ? numbering->numbersOfChildren(displayName) : QList<short>();
}

} // namespace

bool NeighbourNodeAdder::addAfter(const NodeContext& links, NodeKind kind, const std::string& displayName)
{
    const auto own = links.treeNode();
    const auto parent = own ? own->getParent() : nullptr;
    if (!parent) {
        qWarning() << "{weld} the node has no place in the program tree: nothing added";
        return false;
    }
    const auto node = links.createNode(kind);
    if (!node) {
        qWarning() << "{weld} the host made no node to add: nothing added";
        return false;
    }
    NodeNumbering::numberNewNode(node, numbersInUse(parent, kind, displayName));
    parent->insertChildAfter(own, node);
    return true;
}
