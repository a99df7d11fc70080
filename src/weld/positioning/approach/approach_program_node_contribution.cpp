/*
 * Adds spot points beneath an approach node and further approach nodes beside it, numbering each
 * among those already there. The changes to the program tree run inside actions passed to
 * record(). Spot points take their number from m_childrenNumbers, a table rebuilt from the tree at
 * every query, so it need not be kept in step with edits. New approaches all go through
 * insertNumberedApproach(), and the pattern's own table is refreshed only once the node is in
 * place.
 */
#include "positioning/approach/approach_program_node_contribution.h"

#include <QCoreApplication>
#include <QDebug>

#include <velk_scope/program_node.h>

#include "positioning/approach/approach_program_node_view.h"
#include "program_common/node_numbering.h"
#include "program_common/waypoint_contribution.h"
#include "program_common/weld_pattern_parent.h"

namespace {

// Looks the text up in the "QObject" context, so it yields the same wording as QObject::tr. The
// result depends on the installed translation.
std::string trObject(const char* text)
{
    return QCoreApplication::translate("QObject", text).toStdString();
}

SinglePointMoveContribution::ActionNames approachActions()
{
    SinglePointMoveContribution::ActionNames actions;
    actions.moveType = "pbn_move_type_select";
    actions.showName = "approach_show_name_update";
    return actions;
}

} // namespace

ApproachProgramNodeContribution::ApproachProgramNodeContribution(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<ApproachProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : SinglePointMoveContribution(std::move(api), std::move(view), std::move(model), std::move(context),
        Keys::named("approach", "approach"), approachActions(),
        weld_common_datatype::weld_node_management::APPROACH_NODE)
{ }

// Starts from an empty table each time, and leaves it empty when the node has no tree node. The
// keys are translated names, so lookups must use the translated name too. Children of one kind
// sharing a number each keep their entry.
void ApproachProgramNodeContribution::updateCurrentApproachChildren()
{
    m_childrenNumbers.clear();
    const auto own = getTreeNode();
    if (!own)
        return;
    const std::vector<std::string> kinds{trObject("SafePoint"), trObject("Transition"), trObject("SpotPoint")};
    for (const auto& child : own->getChildren()) {
        for (const std::string& kind : kinds) {
            for (short number : NodeNumbering::numbersOf({child}, kind))
                m_childrenNumbers.insert(kind, number);
        }
    }
}

QMultiMap<std::string, short> ApproachProgramNodeContribution::getCurrentApproachChildrenNameInformation()
{
    updateCurrentApproachChildren();
    return m_childrenNumbers;
}

// Gives each number once, the latest inserted first: children numbered 1, 2 and 2 yield 2, 1. A
// name that is not one of the three translated kinds yields an empty list.
QList<short> ApproachProgramNodeContribution::getCurrentAllNumberNameByBasicName(std::string displayName)
{
    updateCurrentApproachChildren();
    QList<short> numbers;
    for (short number : m_childrenNumbers.values(displayName)) {
        if (!numbers.contains(number))
            numbers.append(number);
    }
    return numbers;
}

QList<short> ApproachProgramNodeContribution::numbersOfChildren(const std::string& displayName)
{
    return getCurrentAllNumberNameByBasicName(displayName);
}

void ApproachProgramNodeContribution::addSpotNode()
{
    auto* self = this;
    record("add_spot_point", [self]() {
        const auto own = self->getTreeNode();
        if (!own)
            return;
        const auto node = self->m_node.createNode(NodeKind::Spot);
        // Nothing has been attached yet, so leaving here keeps the tree as it was.
        if (!node)
            return;
        // The first spot point keeps the name it was made with.
        const QList<short> numbers = self->getCurrentAllNumberNameByBasicName(trObject("SpotPoint"));
        // The numbers were gathered before addChild(), so the new point does not count itself. If
        // the cast fails, the node is still added under the name it came with.
        const auto spot = std::dynamic_pointer_cast<WaypointContribution>(node->getProgramNodeContribution());
        if (spot && !numbers.isEmpty())
            spot->setNumber(NodeNumbering::nextNumber(numbers));
        own->addChild(node);
    });
}

// Returns null, with the tree unchanged, when this node has no parent or no node could be created;
// callers must then skip whatever follows the insertion.
std::shared_ptr<tesk::velk_scope::ProgramNode> ApproachProgramNodeContribution::insertNumberedApproach()
{
    const auto own = getTreeNode();
    const auto parent = own ? own->getParent() : nullptr;
    if (!parent) {
        qWarning().noquote() << "{weld}" << QString::fromStdString(getTitle())
                             << "is not in a program: no approach point added";
        return nullptr;
    }
    const auto node = m_node.createNode(NodeKind::Approach);
    if (!node)
        return nullptr;
    // Numbered while still outside the parent, then placed right behind this node. Adding B and
    // then C from the same approach A therefore gives A, C, B.
    numberAmong(node, parent);
    parent->insertChildAfter(own, node);
    return node;
}

// Does nothing when the node is not under a weld pattern.
void ApproachProgramNodeContribution::refreshPatternTable()
{
    if (const auto pattern = NodeContext::contributionOf<WeldPatternParent>(getWeldPatternTree()))
        pattern->updateCurrentPatternChildrenNmaeInformation();
}

void ApproachProgramNodeContribution::addNewApproachNode()
{
    auto* self = this;
    record("add_new_approach", [self]() {
        if (self->insertNumberedApproach())
            self->refreshPatternTable();
    });
}

void ApproachProgramNodeContribution::addProximityPoints(
    std::vector<double> pose, std::vector<double> joints, std::vector<double> tcpOffset)
{
    auto* self = this;
    // The vectors are captured by copy, so the action does not depend on this call's parameters
    // staying alive.
    record("add_new_approach", [self, pose, joints, tcpOffset]() {
        const auto node = self->insertNumberedApproach();
        if (!node)
            return;
        // The pose is set after insertion and before the table refresh. A contribution of another
        // type leaves the node in the tree without the pose.
        if (const auto added
            = std::dynamic_pointer_cast<SinglePointMoveContribution>(node->getProgramNodeContribution()))
            added->setPose(pose, joints, tcpOffset);
        self->refreshPatternTable();
    });
}
