// The teach operations of the torch-button teach-in: each finds its node in
// the tree afresh and hands it the robot's current point. A node that is
// missing or of another type is left alone, with a warning.

#include <QDebug>

#include "foundation/weld_common_datatype.h"
#include "positioning/approach/approach_program_node_contribution.h"
#include "positioning/exit/exit_program_node_contribution.h"
#include "positioning/initial/initial_program_node_contribution.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

namespace {

// Passes the robot's pose, joints and TCP offset on to the contribution that stores them. Each
// operation locates a tree node relative to the root, the current weld pattern or its weld start,
// narrows it through as(), and forwards the call only if the cast succeeds. Six of them run inside
// record() under an action name; the arc middle, arc end and proximity operations forward
// directly. Because the lookups start from the current weld pattern, whichever pattern is current
// decides where a seam, approach or exit point lands.
template <typename Contribution>
std::shared_ptr<Contribution> as(const std::shared_ptr<tesk::velk_scope::TreeNode>& tree, const char* what)
{
    // Each step passes null on, so a null tree, a tree without a program node, a node without a
    // contribution and a contribution of another type all end in the single check below.
    const auto node = tree ? tree->getProgramNode() : nullptr;
    auto contribution = std::dynamic_pointer_cast<Contribution>(node ? node->getProgramNodeContribution() : nullptr);
    if (!contribution)
        qWarning() << "{weld} teach-in: no" << what << "where the program expects it; nothing taught";
    return contribution;
}

} // namespace

void WeldProgramNodeContribution::assignArcStartingPoint(Point pose, Point joints, Point tcpOffset)
{
    record("start_pointpoints", [&] {
        if (const auto weldStart = as<WeldStartProgramNodeContribution>(weldStartOfCurrentPattern(), "weld start"))
            weldStart->setPose(pose, joints, tcpOffset);
    });
}

void WeldProgramNodeContribution::addLinearPoints()
{
    record("add_linear_points", [&] {
        // No point is handed over here: the flag tells the weld start to take the current pose.
        if (const auto weldStart = as<WeldStartProgramNodeContribution>(weldStartOfCurrentPattern(), "weld start"))
            weldStart->addLinear(weld_common_datatype::welder_move::TAKE_CURRENT_POSE);
    });
}

void WeldProgramNodeContribution::buttonAddArcMiddlePoint(Point pose, Point joints, Point tcpOffset)
{
    if (const auto weldStart = as<WeldStartProgramNodeContribution>(weldStartOfCurrentPattern(), "weld start"))
        weldStart->buttonAddArcMiddlePoint(pose, joints, tcpOffset);
}

// True only when the weld start holds a new circular node after the end point went in and that
// node's contribution reports itself defined. The cache is read after the end point is added, so
// the answer reflects this press.
bool WeldProgramNodeContribution::buttonAddArcEndPoint(Point pose, Point joints, Point tcpOffset)
{
    const auto weldStart = as<WeldStartProgramNodeContribution>(weldStartOfCurrentPattern(), "weld start");
    if (!weldStart)
        return false;
    weldStart->buttonAddArcEndPoint(pose, joints, tcpOffset);
    const auto circular = weldStart->getNewCircularServiceCache();
    const auto contribution = circular ? circular->getProgramNodeContribution() : nullptr;
    return contribution && contribution->isDefined();
}

// The safe, approach and exit points.

void WeldProgramNodeContribution::assignSafetypoints(Point pose, Point joints, Point tcpOffset)
{
    record("assign_safetypoints", [&] {
        // The safe point is expected as the root's first child; with a weld pattern in that place
        // the cast fails and no pose is set.
        if (const auto safePoint = as<InitialProgramNodeContribution>(childAt(m_treeNode, 0), "safe point"))
            safePoint->setPose(pose, joints, tcpOffset);
    });
}

void WeldProgramNodeContribution::adjacentPointOfAssignment(Point pose, Point joints, Point tcpOffset)
{
    record("approach_pointpoints", [&] {
        if (const auto approach
            = as<ApproachProgramNodeContribution>(childAt(currentWeldPattern(), 0), "approach point"))
            approach->setPose(pose, joints, tcpOffset);
    });
}

void WeldProgramNodeContribution::assignmentExitPoint(Point pose, Point joints, Point tcpOffset)
{
    record("exit_points", [&] {
        if (const auto exit = as<ExitProgramNodeContribution>(neighbourOfWeldStart(1), "exit point"))
            exit->setPose(pose, joints, tcpOffset);
    });
}

// Works on the same node as assignmentExitPoint, but adds a point instead of setting the pose. The
// caller chooses between the two by whether the first exit point is already enabled.
void WeldProgramNodeContribution::addExitPoint(Point pose, Point joints, Point tcpOffset)
{
    record("add_exit_points", [&] {
        if (const auto exit = as<ExitProgramNodeContribution>(neighbourOfWeldStart(1), "exit point"))
            exit->buttonAddExitPoint(pose, joints, tcpOffset);
    });
}

void WeldProgramNodeContribution::addProximityPoints(Point pose, Point joints, Point tcpOffset)
{
    if (const auto approach = as<ApproachProgramNodeContribution>(neighbourOfWeldStart(-1), "approach point"))
        approach->addProximityPoints(pose, joints, tcpOffset);
}
