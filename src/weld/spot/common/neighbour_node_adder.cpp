/*
 * Adds a new point after the node whose command was used. addAfter() goes from the caller's links
 * to its parent and to the node factory, creates the node, asks numbersInUse() for the numbers its
 * siblings hold, and hands the next one to the caller's callback before inserting the node. The
 * name helpers supply the display names by which siblings are matched.
 */
#include "spot/common/neighbour_node_adder.h"

#include <QDebug>
#include <QObject>

#include <velk_scope/program_model.h>
#include <velk_scope/program_node.h>
#include <velk_scope/program_node_factory.h>

#include "foundation/weld_node_manage.h"
#include "positioning/approach/approach_program_node_contribution.h"
#include "program_common/node_context.h"
#include "program_common/node_numbering.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

using weld_common_datatype::weld_node_management::WeldNodeManage;
using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {

// Returned by value, so the text outlives the temporary manager. The record pointer is used
// unchecked: `kind` must have a record.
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

// An empty list covers both no numbered sibling and a parent that gives no numbers; addAfter()
// then leaves the new node's number alone.
QList<short> NeighbourNodeAdder::numbersInUse(
    const std::shared_ptr<tesk::velk_scope::TreeNode>& parent, const std::string& displayName, bool askWeldStart)
{
    QList<short> numbers;
    if (!parent)
        return numbers;
    // The parent's kind, not its title, says whom to ask: a parent the user
    // renamed still numbers its children.
    const auto contribution = NodeContext::contributionOf<tesk::velk_scope::ProgramNodeContribution>(parent);
    // The casts are tried in turn and the first match answers. A weld start with askWeldStart
    // false is still matched, yet gives an empty list.
    if (const auto approach = std::dynamic_pointer_cast<ApproachProgramNodeContribution>(contribution))
        numbers = approach->getCurrentAllNumberNameByBasicName(displayName);
    else if (const auto weldStart = std::dynamic_pointer_cast<WeldStartProgramNodeContribution>(contribution))
        numbers = askWeldStart ? weldStart->getCurrentAllNumberNameByBasicName(displayName) : QList<short>();
    else if (const auto project = std::dynamic_pointer_cast<SpotWeldProjectProgramNodeContribution>(contribution))
        numbers = project->getExistAllNumberNameByBasicName(displayName);
    return numbers;
}

bool NeighbourNodeAdder::addAfter(const NodeContext& links, const std::string& typeName, const std::string& displayName,
    bool askWeldStart, const Numbering& number)
{
    const auto own = links.treeNode();
    const auto parent = own ? own->getParent() : nullptr;
    const auto api = links.programApi();
    const auto model = api ? api->getProgramModel() : nullptr;
    const auto factory = model ? model->getProgramNodeFactory() : nullptr;
    // `own` needs no test of its own: without it `parent` is null too.
    if (!parent || !factory) {
        qWarning() << "{weld} the node has no place in the program tree: nothing added";
        return false;
    }
    const auto node = factory->createUserProgramNode(typeName);
    // Read before the insertion below, so the new node is not yet among the siblings counted.
    const QList<short> numbers = numbersInUse(parent, displayName, askWeldStart);
    const auto contribution = node ? node->getProgramNodeContribution() : nullptr;
    if (!numbers.isEmpty() && contribution && number)
        number(*contribution, NodeNumbering::nextNumber(numbers));
    parent->insertChildAfter(own, node);
    return true;
}
