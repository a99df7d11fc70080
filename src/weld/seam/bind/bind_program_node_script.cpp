// The bind point's lines of the robot script: its move, and at the first
// point of its folder the end of the weld, at the last one the arc struck
// again with the values in force, as the weld start's seam plan says.

#include <QDebug>

#include "installation/weld_installation_node.h"
#include "program_common/arc_owner.h"
#include "program_common/point_move_script.h"
#include "program_common/weld_root_poses.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/seam_arc_end_script.h"
#include "seam/seam_arc_restart_script.h"
#include "seam/seam_plan.h"

using tesk::velk_scope::MoveNode;
using weld_common_datatype::welder::WelderType;

void BindProgramNodeContribution::generateScript(Writer writer)
{
    const auto install = getInstall();
    const auto own = m_node.treeNode();
    const auto folder = m_node.parentTreeNode();
    const auto points = folder ? folder->getChildrenNotSuppressed() : std::vector<NodeContext::TreeNodePtr>{};
    const bool first = !points.empty() && NodeContext::sameNode(points.front(), own);
    const int weldType = install ? int(install->weldTypeIndex) : -1;
    const bool knownType = weldType == weld_common_datatype::welder::ARC_WELDING
        || weldType == weld_common_datatype::welder::LASER_WELDING;

    // The seam plan says whether an arc burns here to end, and whether a
    // segment follows to strike it again for.
    const auto plan = SeamPlan::above(m_node);
    const bool ends = plan && plan->endsAfter(own.get());
    const bool strikes = plan && plan->strikesAfter(own.get());
    if (first)
        writer->appendLine("speedFractionCritical(false)");
    moveNormalScript(writer, pbnMovejSelect ? MoveNode::MOVE_J : MoveNode::MOVE_L);
    if (ends && knownType)
        weldEndScript(writer, static_cast<WelderType>(weldType));
    if (strikes && knownType)
        weldStartScript(writer, static_cast<WelderType>(weldType));
    writer->writeChildren();
}

void BindProgramNodeContribution::moveNormalScript(Writer writer, ConfigType type)
{
    const auto root = m_node.weldRoot();
    if (!root) {
        qWarning() << "Bind point" << QString::fromStdString(getTitle())
                   << "writes no move: no weld program root above its folder";
        return;
    }
    const PointMoveScript::Motion motion = isLinear(type)
        ? PointMoveScript::Motion{type, bindMovelAcc, bindMovelSpeed, bindMovelBlend,
            rdoMovelTimeIsClicked ? bindMovelTime : 0.0}
        : PointMoveScript::Motion{
            type, bindMovejAcc, bindMovejSpeed, bindMovejBlend, rdoMovejTimeIsClicked ? bindMovejTime : 0.0};
    PointMoveScript::writePoint(*writer, *root, m_identity.scriptVariableBase(), bindPointPose, bindPointJoints,
        QString::fromStdString(inverseSolutionOfCoordinateSystem), motion, getTitle());
}

void BindProgramNodeContribution::weldEndScript(Writer writer, WelderType type)
{
    SeamArcEndScript::write(writer, m_node, type);
}

void BindProgramNodeContribution::weldStartScript(Writer writer, WelderType type)
{
    SeamArcRestartScript::write(writer, m_node, type);
}

// The arc is struck again with the values in force where the bind folder
// stands, and the detection thread in every form that starts one.
void BindProgramNodeContribution::artsen350ActualScript(Writer writer)
{
    SeamArcRestartScript::writeArc(writer, m_node);
}

void BindProgramNodeContribution::laserWeldActualScript(Writer writer)
{
    SeamArcRestartScript::writeLaser(writer, m_node);
}

void BindProgramNodeContribution::runThreadDetectionArcing(Writer writer, const std::string& name)
{
    const auto start = m_node.above<ArcOwner>();
    if (start)
        start->runThreadDetectionArcing(writer, name);
}

void BindProgramNodeContribution::killThreadDetectionArcing(Writer writer, const std::string& name)
{
    writer->appendLine("kill(" + name + ")");
}

bool BindProgramNodeContribution::isZero(double value)
{
    return SeamArcEndScript::isZero(value);
}
