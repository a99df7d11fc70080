#include "seam/intersection_line/intersection_line_program_node_contribution.h"

#include <QString>

#include "foundation/script_number.h"
#include "program_common/taught_point_lists.h"
#include "seam/intersection_line/intersection_line_program_node_view.h"

namespace {

const std::vector<double> kSixZeros(6, 0.0);

// Six values, whatever the stored list holds: missing ones are 0, extra
// ones are left out, so the line always has the controller's shape (such a
// node reads as undefined and is not run).
QString poseValues(std::vector<double> pose)
{
    pose.resize(6, 0.0);
    return ScriptNumber::qJoined(pose, ScriptNumber::kValueDigits);
}

} // namespace

IntersectionLineProgramNodeContribution::IntersectionLineProgramNodeContribution(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<IntersectionLineProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_view(std::move(view))
    , m_model(std::move(model))
    , m_context(std::move(context))
    , waypoint1Pose("waypoint1Pose", kSixZeros, m_model)
    , waypoint1Joints("waypoint1Joints", kSixZeros, m_model, KeyRule::screenOnly())
    , waypoint1TcpOffset("waypoint1TcpOffset", kSixZeros, m_model, KeyRule::screenOnly())
    , waypoint2Pose("waypoint2Pose", kSixZeros, m_model)
    , waypoint2Joints("waypoint2Joints", kSixZeros, m_model, KeyRule::screenOnly())
    , waypoint2TcpOffset("waypoint2TcpOffset", kSixZeros, m_model, KeyRule::screenOnly())
    , waypoint3Pose("waypoint3Pose", kSixZeros, m_model)
    , waypoint3Joints("waypoint3Joints", kSixZeros, m_model, KeyRule::screenOnly())
    , waypoint3TcpOffset("waypoint3TcpOffset", kSixZeros, m_model, KeyRule::screenOnly())
    , acceleration("acceleration", 0.08, m_model, KeyRule::acceleration())
    , speed("speed", 0.1, m_model, KeyRule::speed())
    // The radius fields take a micrometre to 10 m. The distance between
    // the axes and their angle keep their sign: it says on which side.
    , mainPipeRadius("mainPipeRadius", 0.05, m_model, KeyRule::between(1e-6, 10))
    , subPipeRadius("subPipeRadius", 0.03, m_model, KeyRule::between(1e-6, 10))
    , normalDistance("normalDistance", 0.01, m_model)
    , nnormalAlpha("nnormalAlpha", 0.79, m_model)
{ }

IntersectionLineProgramNodeContribution::~IntersectionLineProgramNodeContribution() = default;

std::string IntersectionLineProgramNodeContribution::getTitle()
{
    return "IntersectionLine";
}

std::string IntersectionLineProgramNodeContribution::whyNotDefined()
{
    // Untaught waypoints are six zeros and run as such; a stored list that is
    // not six numbers would be cut or padded into another path.
    return TaughtPointLists::problem({&waypoint1Pose, &waypoint2Pose, &waypoint3Pose});
}

void IntersectionLineProgramNodeContribution::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    const QString line
        = QString("moveIntersection({{%1},{%2},{%3}},%4,%5,%6,%7,%8,%9)")
              .arg(poseValues(waypoint1Pose), poseValues(waypoint2Pose), poseValues(waypoint3Pose),
                  ScriptNumber::qText(acceleration), ScriptNumber::qText(speed), ScriptNumber::qText(mainPipeRadius),
                  ScriptNumber::qText(subPipeRadius), ScriptNumber::qText(normalDistance))
              .arg(ScriptNumber::qText(nnormalAlpha));
    writer->appendLine(line.toStdString());
    writer->writeChildren();
}
