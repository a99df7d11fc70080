/*
 * Adds new nodes to the program tree directly after the node a caller points at. The three entry
 * points follow one path: look up the node, its weld start and the node factory, give up with a
 * warning if one is absent, then create and number the new nodes and insert them. Numbers are read
 * from the weld start's tree before the insertion, so a new node never counts itself. Nothing is
 * kept between calls; the tree is the only state.
 */
#include "seam/seam_insertion.h"

#include <QDebug>

#include <velk_scope/folder_node.h>
#include <velk_scope/program_api.h>
#include <velk_scope/program_model.h>
#include <velk_scope/program_node.h>
#include <velk_scope/program_node_factory.h>

#include "foundation/node_kind.h"
#include "program_common/arc_owner.h"
#include "program_common/node_context.h"
#include "program_common/node_numbering.h"
#include "program_common/numbered_node.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/linear/linear_program_node_contribution.h"

namespace {

std::shared_ptr<tesk::velk_scope::ProgramNodeFactory> factoryOf(const NodeContext& tree)
{
    // An empty link at either step gives an empty factory, which the callers take as a reason to
    // insert nothing.
    const auto api = tree.programApi();
    const auto model = api ? api->getProgramModel() : nullptr;
    return model ? model->getProgramNodeFactory() : nullptr;
}

// Numbers in use among the weld start's segments of one kind, read from the
// segments themselves: a segment the user renamed keeps its number, and its
// script variables are named by that number.
template <typename Contribution>
QList<short> segmentNumbers(const NodeContext::TreeNodePtr& weldStartTree)
{
    QList<short> numbers;
    for (const auto& child : weldStartTree->getChildren()) {
        if (const auto segment = NodeContext::contributionOf<Contribution>(child)) {
            const short number = segment->nodeGussNumberName;
            // Two segments may share a number: 1, 1 and 3 give the list 1, 3.
            if (!numbers.contains(number))
                numbers.append(number);
        }
    }
    return numbers;
}

// The bind points' numbers continue from every bind point under the weld
// start, those of folders loaded with the program included, so a reload
// never hands out a number twice.
short nextBindNumber(const NodeContext::TreeNodePtr& weldStartTree)
{
    QList<short> numbers;
    for (const auto& child : weldStartTree->getChildren()) {
        for (const auto& point : child->getChildren()) {
            if (const auto bind = NodeContext::contributionOf<BindProgramNodeContribution>(point)) {
                const short number = bind->bindPointGussNumberName;
                if (!numbers.contains(number))
                    numbers.append(number);
            }
        }
    }
    return NodeNumbering::nextNumber(numbers);
}

// Empty (logged) when the host makes no bind point.
std::shared_ptr<tesk::velk_scope::ProgramNode> newBindPoint(const NodeContext& context, short number)
{
    auto node = context.createNode(NodeKind::Bind);
    if (const auto bind = node ? std::dynamic_pointer_cast<NumberedNode>(node->getProgramNodeContribution()) : nullptr)
        bind->setNumber(number);
    return node;
}

} // namespace

void SeamInsertion::insertSegmentAfter(const NodeContext& segment, Segment kind)
{
    const auto own = segment.treeNode();
    const auto weldStartTree = segment.treeAbove<ArcOwner>();
    const auto factory = factoryOf(segment);
    if (!own || !segment.above<ArcOwner>() || !factory) {
        qWarning() << "No segment added: the segment does not stand under a weld start";
        return;
    }
    const bool linear = kind == Segment::Linear;
    const auto node = segment.createNode(linear ? NodeKind::Linear : NodeKind::Circular);
    if (!node)
        return;
    // Linear and circular segments are counted apart: with linear 1 and 2 and circular 1 in the
    // seam, a new circular is numbered from a list holding only 1.
    NodeNumbering::numberNewNode(node,
        linear ? segmentNumbers<LinearProgramNodeContribution>(weldStartTree)
               : segmentNumbers<CircularProgramNodeContribution>(weldStartTree));
    weldStartTree->insertChildAfter(own, node);
}

void SeamInsertion::insertBindPairAfter(const NodeContext& segment)
{
    const auto own = segment.treeNode();
    const auto weldStartTree = segment.treeAbove<ArcOwner>();
    const auto start = segment.above<ArcOwner>();
    const auto factory = factoryOf(segment);
    if (!own || !start || !factory) {
        qWarning() << "No bind points added: the segment does not stand under a weld start";
        return;
    }
    const short number = nextBindNumber(weldStartTree);
    const auto firstPoint = newBindPoint(segment, number);
    // The first point is not in the tree yet, so asking for the next number again would give the
    // same one. The second takes number + 1 instead, for instance 5 after 4.
    const auto secondPoint = newBindPoint(segment, static_cast<short>(number + 1));
    // Both points are made before the folder, so when one cannot be made the tree stays unchanged,
    // with no empty folder left in it.
    if (!firstPoint || !secondPoint)
        return;
    const auto folder = factory->createFolderNode();
    folder->setFolderName("Bind");
    // The points are added through the tree node this insertion returns, so the folder has to go
    // in before them.
    const auto folderTree = weldStartTree->insertChildAfter(own, folder);
    start->insertFolderChildren(folder);
    folderTree->addChild(firstPoint);
    folderTree->addChild(secondPoint);
}

void SeamInsertion::insertBindPointAfter(const NodeContext& bindPoint)
{
    const auto own = bindPoint.treeNode();
    const auto folderTree = bindPoint.parentTreeNode();
    const auto weldStartTree = bindPoint.treeAbove<ArcOwner>();
    const auto factory = factoryOf(bindPoint);
    if (!own || !folderTree || !bindPoint.above<ArcOwner>() || !factory) {
        qWarning() << "No bind point added: the bind point does not stand in a folder under a weld start";
        return;
    }
    // The numbers come from the whole weld start, not just this folder, because the points in its
    // other folders draw on the same sequence.
    if (const auto point = newBindPoint(bindPoint, nextBindNumber(weldStartTree)))
        folderTree->insertChildAfter(own, point);
}
