/*
 * Keeps a spot point's settings and turns the screen's edits into recorded changes. Each edit goes
 * through m_node.record(), whose closure assigns an attribute or adds a neighbour node. The script
 * side reads the same attributes: generateScript() writes the move with moveBlend(), then the
 * spot, whose values spotValues() takes from this node or from the project that parentProject()
 * finds.
 */
#include "spot/spot/spot_program_node_contribution.h"

#include <QDebug>
#include <cmath>

#include "program_common/move_enumeration_texts.h"
#include "program_common/neighbour_node_adder.h"
#include "program_common/weld_root_poses.h"
#include "spot/spot/spot_program_node_view.h"

using weld_common_datatype::weld_node_management::WeldNodeType;
using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;

// The base class is built first and is handed `view` before it is moved into m_view. Arc and laser
// times are separate settings, so editing one leaves the other in place.
SpotProgramNodeContribution::SpotProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
    std::shared_ptr<SpotProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : WaypointContribution(
        std::move(api), view, model, WeldNodeType::SPOT_NODE, tesk::velk_scope::WaypointNode::TOOL_MOTION)
    , m_model(model)
    , m_view(std::move(view))
    , m_context(std::move(context))
    // The ranges the spot screen's fields take; the set-points are judged by
    // the welder they go to.
    , spotTime("spotTime", 1.0, model, KeyRule::between(0, 5))
    , spotVoltage("spotVoltage", 1.4, model, KeyRule::setPoint())
    , spotCurrent("spotCurrent", 10.0, model, KeyRule::setPoint())
    , laserSpotTime("laserSpotTime", 1.0, model, KeyRule::between(0, 20))
    , spotPeakPower("spotPeakPower", 5.0, model, KeyRule::setPoint())
    , spotScanningFrequency("spotScanningFrequency", 5.0, model, KeyRule::setPoint())
    , chkSpotStandardParamClicked("chkSpotStandardParamClicked", true, model)
    , stackedWidgetSelect("stackedWidgetSelect", 0, model, KeyRule::between(0, 1).unscripted())
    , motionTime("motionTime", 0.0, model, KeyRule::time())
{
    m_identity.refreshNames();
    // `view` is empty by now, so the test and the call use m_view.
    if (m_view)
        m_view->updatePixmap(nullptr);
}

SpotProgramNodeContribution::~SpotProgramNodeContribution() = default;

// The closure copies the number, not the caller's reference, but holds a plain `this`, so it must
// not run once the node is gone.
void SpotProgramNodeContribution::setSpeed(const double& value)
{
    m_node.record("set_speed", [this, value] { cartesianSpeed = value; });
}

void SpotProgramNodeContribution::setAcceleration(const double& value)
{
    m_node.record("set_acceleration", [this, value] { cartesianAcceleration = value; });
}

// Time is the one value both types have: a laser time of 8 lands in laserSpotTime, ranged 0 to 20,
// while spotTime is ranged 0 to 5.
void SpotProgramNodeContribution::setSpotTime(WelderType type, const double& value)
{
    m_node.record("set_spot_time", [this, type, value] {
        if (type == ARC_WELDING)
            spotTime = value;
        else if (type == LASER_WELDING)
            laserSpotTime = value;
    });
}

void SpotProgramNodeContribution::setSpotVoltage(WelderType type, const double& value)
{
    m_node.record("set_spot_voltage", [this, type, value] {
        if (type == ARC_WELDING)
            spotVoltage = value;
    });
}

// spotValues() returns an arc spot's time, current and voltage in that order, so the script side
// reads the current as `first` and the voltage as `second`.
void SpotProgramNodeContribution::setSpotCurrent(WelderType type, const double& value)
{
    m_node.record("set_spot_current", [this, type, value] {
        if (type == ARC_WELDING)
            spotCurrent = value;
    });
}

// For a laser spot the peak power is read as `first` and the scanning frequency as `second`.
void SpotProgramNodeContribution::setSpotPeakPower(WelderType type, const double& value)
{
    m_node.record("set_spot_peak_power", [this, type, value] {
        if (type == LASER_WELDING)
            spotPeakPower = value;
    });
}

void SpotProgramNodeContribution::setSpotScanningFrequency(WelderType type, const double& value)
{
    m_node.record("set_spot_scanning_frequence", [this, type, value] {
        if (type == LASER_WELDING)
            spotScanningFrequency = value;
    });
}

void SpotProgramNodeContribution::setPushButtonStackedWidgetSelect(const int& index)
{
    m_node.record("set_stackec_widgth", [this, index] { stackedWidgetSelect = index; });
}

void SpotProgramNodeContribution::addSpotProgramNode()
{
    m_node.record("add_spot_point",
        [this] { NeighbourNodeAdder::addAfter(m_node, NodeKind::Spot, NeighbourNodeAdder::spotName()); });
}

void SpotProgramNodeContribution::addTransitionProgramNode()
{
    m_node.record("add_transition",
        [this] { NeighbourNodeAdder::addAfter(m_node, NodeKind::Transition, NeighbourNodeAdder::transitionName()); });
}

QList<QString> SpotProgramNodeContribution::getExistSpotName()
{
    // By the basic name "Spot", which every spot title carries.
    return m_node.siblingTitlesNaming(QObject::tr("Spot").toStdString());
}

// Looks at the immediate parent only: a spot one level deeper in a project finds none and uses its
// own values.
std::shared_ptr<SpotStandardValues> SpotProgramNodeContribution::parentProject() const
{
    return NodeContext::contributionOf<SpotStandardValues>(m_node.parentTreeNode());
}

// spotScript() uses this to choose the arc's end: off current, off voltage and extinguishing time
// of 0, 0 and 0.2 still give a full end, three zeros do not.
bool SpotProgramNodeContribution::isZero(double x)
{
    return std::fabs(x) < 1e-9;
}

// A stored radius of 5 gives 0 under NO_BLEND and 5 otherwise.
double SpotProgramNodeContribution::moveBlend() const
{
    return std::string(blendType) == "NO_BLEND" ? 0.0 : double(blendRadius);
}
