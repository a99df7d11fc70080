// The weld start's seam: adding segments, telling its children apart, and the
// torch-taught points.

#include <QDebug>
#include <algorithm>
#include <stdexcept>

#include <velk_scope/program_api.h>
#include <velk_scope/program_model.h>
#include <velk_scope/program_node_factory.h>

#include "foundation/name_increase.h"
#include "installation/weld_installation_node.h"
#include "program_common/node_identity.h"
#include "program_common/node_numbering.h"
#include "program_common/seam_segment.h"
#include "program_common/weld_root_poses.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/seam_plan.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

using namespace tesk::velk_scope;

// What it takes to make a child: the kind that m_node creates it by, and the name under which the
// numbers of its siblings are looked up.
struct WeldStartProgramNodeContribution::ChildKind
{
    NodeKind node;
    std::string kindName;
};

namespace {

// A missing node or one without a contribution gives an empty title, which
// updateCurrentWeldStartChildren skips.
std::string titleOf(const std::shared_ptr<ProgramNode>& node)
{
    auto contribution = node ? node->getProgramNodeContribution() : nullptr;
    return contribution ? contribution->getTitle() : std::string();
}

// Null when the node is missing or its contribution is of another type, so callers can test the
// kind and get the typed pointer in one step.
template <typename T>
std::shared_ptr<T> contributionAs(const std::shared_ptr<ProgramNode>& node)
{
    return node ? std::dynamic_pointer_cast<T>(node->getProgramNodeContribution()) : nullptr;
}

} // namespace

// Creates a child and numbers it against the siblings of its kind already in the tree. The child
// is not inserted: the caller has to add it, and has to expect null when creation fails.
WeldStartProgramNodeContribution::ProgramNodePtr WeldStartProgramNodeContribution::createNumberedChild(
    const ChildKind& kind)
{
    ProgramNodePtr child = m_node.createNode(kind.node);
    if (child)
        NodeNumbering::numberNewNode(child, getCurrentAllNumberNameByBasicName(kind.kindName));
    return child;
}

std::vector<double> WeldStartProgramNodeContribution::robotPose(bool joints)
{
    auto install = getInstall();
    // Without an installation the result is six zeros rather than an empty vector, so it keeps the
    // six elements of a pose.
    if (!install)
        return std::vector<double>(6, 0.0);
    return joints ? install->getRobotCurrentJoints() : install->getRobotCurrentPose();
}

// Shared path of the add functions. readPose decides whether the robot is read at all, and fill
// whether the reading is put into the new segment; with a reading but another fill, the child is
// added untaught.
void WeldStartProgramNodeContribution::addChild(
    const ChildKind& kind, const std::string& actionName, Programmatic fill, bool readPose)
{
    // Everything happens inside one recorded action. The captures are copies because the callers
    // pass the kind as a temporary.
    record(actionName, [this, kind, fill, readPose] {
        std::vector<double> pose;
        std::vector<double> joints;
        if (readPose) {
            pose = robotPose(false);
            joints = robotPose(true);
        }
        // Numbered before it is inserted, so the new child does not count among its own siblings.
        auto child = createNumberedChild(kind);
        auto own = getCurrentRoot();
        // Without a child or a root nothing is added and the tree stays as it was.
        if (!child || !own)
            return;
        if (readPose && fill == Programmatic::TAKE_CURRENT_POSE) {
            if (auto linear = contributionAs<LinearProgramNodeContribution>(child)) {
                // The pose and joints are stored before teach is called, and they stay when it
                // fails; the two flags below then mark the end point as neither defined nor
                // reachable.
                linear->endPose = pose;
                linear->endJoints = joints;
                // The new segment is not in the tree yet: it is taught in the
                // weld start's frame, which is where it is inserted.
                const bool placed = m_node.teach(linear->inverseSolutionOfCoordinateSystem, linear->getTitle());
                linear->nodeIsDefine = placed;
                linear->endPositionReachable = placed;
            } else if (auto circular = contributionAs<CircularProgramNodeContribution>(child)) {
                // For an arc the current position becomes the via point. The end point is not
                // taught on this path, and only the move to the via point is enabled.
                circular->viaPose = pose;
                circular->viaJoints = joints;
                if (m_node.teach(circular->firstPointInverseSolutionOfCoordinateSystem, circular->getTitle()))
                    circular->setMoveToPointEnabled(weld_common_datatype::welder_move::VIA_POINT);
            }
        }
        // Inserted last, so the segment enters the tree with its taught values already in place.
        own->addChild(child);
    });
}

void WeldStartProgramNodeContribution::addLinear()
{
    // WITHOUT_POINT with readPose false: the robot is not asked for its position.
    addChild({NodeKind::Linear, linearKindName()}, "add_new_weld_start_no_param", Programmatic::WITHOUT_POINT, false);
}

void WeldStartProgramNodeContribution::addLinear(Programmatic fill)
{
    addChild({NodeKind::Linear, linearKindName()}, "add_new_linear_have_param", fill, true);
}

void WeldStartProgramNodeContribution::addCircular()
{
    addChild({NodeKind::Circular, circularKindName()}, "add_new_circular_no_param", Programmatic::WITHOUT_POINT, false);
}

void WeldStartProgramNodeContribution::addCircular(Programmatic fill)
{
    addChild({NodeKind::Circular, circularKindName()}, "add_new_circular_have_param", fill, true);
}

// Returns a numbered arc without inserting it or recording an action; both are left to the caller.
WeldStartProgramNodeContribution::ProgramNodePtr WeldStartProgramNodeContribution::newCircular()
{
    return createNumberedChild({NodeKind::Circular, circularKindName()});
}

void WeldStartProgramNodeContribution::addSpotPoint()
{
    addChild({NodeKind::Spot, spotKindName()}, "add_spot_point", Programmatic::WITHOUT_POINT, false);
}

int WeldStartProgramNodeContribution::getNodeNumberNmae(ProgramNodePtr node)
{
    return NameIncrease::getNodeNumberName(node);
}

// Puts nothing into the tree: it only remembers the folder, so that determineFolderContribution
// can recognise it later.
void WeldStartProgramNodeContribution::insertFolderChildren(ProgramNodePtr folder)
{
    m_bindFolders.push_back(std::move(folder));
}

bool WeldStartProgramNodeContribution::determineFolderContribution(ProgramNodePtr node)
{
    // Compares node pointers, not titles, so renaming a folder does not matter. A null node is
    // never a match.
    return node && std::find(m_bindFolders.begin(), m_bindFolders.end(), node) != m_bindFolders.end();
}

// Looks two levels down: first for direct children that are remembered folders, then for the bind
// nodes inside them. Bind nodes elsewhere and other nodes in a folder are passed over.
std::vector<std::string> WeldStartProgramNodeContribution::getCurrentExistAllNameOfBindNode()
{
    std::vector<std::string> titles;
    auto own = getCurrentRoot();
    if (!own)
        return titles;
    for (const auto& child : own->getChildren()) {
        if (!determineFolderContribution(child->getProgramNode()))
            continue;
        for (const auto& inFolder : child->getChildren()) {
            auto node = inFolder->getProgramNode();
            if (contributionAs<BindProgramNodeContribution>(node))
                titles.push_back(titleOf(node));
        }
    }
    return titles;
}

// Duplicates are kept, unlike in getCurrentAllNumberNameByBasicName: two bind points numbered 3
// give 3 twice.
QList<short> WeldStartProgramNodeContribution::getAllBindGuessName()
{
    QList<short> numbers;
    for (const auto& title : getCurrentExistAllNameOfBindNode()) {
        // A bind point the user renamed so that no number follows counts as none.
        if (const auto number = NodeNumbering::numberInTitle(title))
            numbers.append(*number);
    }
    return numbers;
}

// Rebuilds both caches from the tree. The query functions call it first, because children may have
// been moved, renamed or removed since the last call.
void WeldStartProgramNodeContribution::updateCurrentWeldStartChildren()
{
    // Cleared before the root is checked, so a missing root leaves empty caches rather than old
    // entries.
    m_childrenByPosition.clear();
    m_childNumbersByKind.clear();
    auto own = getCurrentRoot();
    if (!own)
        return;
    // The kind is recognised by title, not by node type, and the first matching name wins. A child
    // whose title names none of these is left out of both caches.
    const std::vector<std::string> kinds{
        linearKindName(), circularKindName(), weldParamsKindName(), spotKindName(), transitionKindName()};
    const auto children = own->getChildren();
    // The key is the position among all children, skipped ones included. With segments at 0 and 2
    // and a folder between them, the keys are 0 and 2.
    for (int position = 0; position < static_cast<int>(children.size()); ++position) {
        auto node = children[position]->getProgramNode();
        const std::string title = titleOf(node);
        if (title.empty())
            continue;
        const auto kind = std::find_if(kinds.begin(), kinds.end(),
            [&](const std::string& name) { return NodeNumbering::titleNamesKind(title, name); });
        if (kind == kinds.end())
            continue;
        m_childrenByPosition.insert(position, children[position]);
        // A child renamed without a number keeps its place but takes no number.
        if (const auto number = NodeNumbering::numberOf(node))
            m_childNumbersByKind.insert(*kind, *number);
    }
}

QMap<int, WeldStartProgramNodeContribution::TreeNodePtr> WeldStartProgramNodeContribution::getAllWeldSatrtChildren()
{
    updateCurrentWeldStartChildren();
    return m_childrenByPosition;
}

QMultiMap<std::string, short> WeldStartProgramNodeContribution::getCurrentWeldStartChildrenNmaeInformation()
{
    updateCurrentWeldStartChildren();
    return m_childNumbersByKind;
}

QList<short> WeldStartProgramNodeContribution::getCurrentAllNumberNameByBasicName(std::string kindName)
{
    updateCurrentWeldStartChildren();
    QList<short> numbers;
    // Siblings can share a number, and each is wanted once. QMultiMap returns the latest insertion
    // first, so 1, 2, 2 is read as 2, 2, 1 and gives 2, 1: the list is not in ascending order.
    for (short number : m_childNumbersByKind.values(kindName)) {
        if (!numbers.contains(number))
            numbers.append(number);
    }
    return numbers;
}

QList<short> WeldStartProgramNodeContribution::numbersOfChildren(const std::string& kindName)
{
    return getCurrentAllNumberNameByBasicName(kindName);
}

// Finds a child's position by its title. The loop runs to the end, so of equal titles at 2 and 5
// the result is 5. A title found nowhere gives 0, which is also the position of the first child.
int WeldStartProgramNodeContribution::getNodeInWeldStartTreeId(std::string title)
{
    updateCurrentWeldStartChildren();
    int found = 0;
    for (auto it = m_childrenByPosition.cbegin(); it != m_childrenByPosition.cend(); ++it) {
        if (titleOf(it.value()->getProgramNode()) == title)
            found = it.key();
    }
    return found;
}

std::vector<WeldStartProgramNodeContribution::TreeNodePtr>
WeldStartProgramNodeContribution::getCurrentNodeAllWeldTrajectory()
{
    return seamPlan()->trajectory();
}

std::pair<std::vector<double>, std::string> WeldStartProgramNodeContribution::getWeldUserNodeEndPose(
    ProgramNodePtr node)
{
    // The segment itself says where it ends, whatever the user titled it;
    // any other node has no end pose.
    const auto segment = contributionAs<SeamSegment>(node);
    // The empty pair stands for no end pose, so callers should check the vector before indexing
    // it.
    return segment ? segment->taughtEnd() : std::pair<std::vector<double>, std::string>{};
}

// --- torch-taught points ------------------------------------------------------

void WeldStartProgramNodeContribution::setPose(
    const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset)
{
    // The pose, joints and offset are set before teach runs. Its single result drives all three
    // flags, so the two move buttons and the defined state cannot disagree; when it fails, the
    // pose is kept but marked undefined.
    record("set_pose", [this, pose, joints, tcpOffset] {
        weldstart_pose = pose;
        weldstart_joints = joints;
        weldstart_tcp_offset = tcpOffset;
        const bool known = m_node.teach(inverseSolutionOfCoordinateSystem, getTitle());
        pbn_movej_to_point_enable = known;
        pbn_movel_to_point_enable = known;
        weldstart_is_define = known;
    });
}

// First half of teaching an arc by torch: makes the arc and teaches its middle point.
// buttonAddArcEndPoint completes it and depends on the node remembered here.
void WeldStartProgramNodeContribution::buttonAddArcMiddlePoint(
    std::vector<double> pose, std::vector<double> joints, std::vector<double> tcpOffset)
{
    record("add_new_circular_middle_point", [this, pose, joints, tcpOffset] {
        auto child = createNumberedChild({NodeKind::Circular, circularKindName()});
        auto own = getCurrentRoot();
        if (!child || !own)
            return;
        // Inserted before it is taught, the reverse of addChild, so setPose runs on an arc that
        // already has its place in the tree.
        own->addChild(child);
        if (auto circular = contributionAs<CircularProgramNodeContribution>(child))
            circular->setPose(weld_common_datatype::welder_move::VIA_POINT, pose, joints, tcpOffset);
        m_newCircularServiceCache = child;
    });
}

void WeldStartProgramNodeContribution::buttonAddArcEndPoint(
    std::vector<double> pose, std::vector<double> joints, std::vector<double> tcpOffset)
{
    record("add_new_circular_end_point", [this, pose, joints, tcpOffset] {
        // With no remembered arc there is nothing to complete, and the call does nothing.
        auto circular = contributionAs<CircularProgramNodeContribution>(m_newCircularServiceCache);
        if (!circular)
            return;
        // A kept child removed from the seam since its middle point is left alone.
        auto own = getCurrentRoot();
        const auto children = own ? own->getChildren() : std::vector<TreeNodePtr>{};
        // Compares program nodes, since the children are tree nodes that wrap them. Only direct
        // children count, so an arc moved into a folder is left alone as well.
        const bool stillHere = std::any_of(children.begin(), children.end(),
            [this](const TreeNodePtr& child) { return child->getProgramNode() == m_newCircularServiceCache; });
        if (stillHere)
            circular->setPose(weld_common_datatype::welder_move::END_POINT, pose, joints, tcpOffset);
    });
}

WeldStartProgramNodeContribution::ProgramNodePtr WeldStartProgramNodeContribution::getNewCircularServiceCache()
{
    return m_newCircularServiceCache;
}
