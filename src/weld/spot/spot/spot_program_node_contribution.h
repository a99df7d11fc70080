#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/move_node.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>
#include <velk_scope/waypoint_node.h>

#include "foundation/weld_common_datatype.h"
#include "program_common/spot_standard_values.h"
#include "program_common/waypoint_contribution.h"

class SpotProgramNodeView;
class WeldInstallationNode;

// A spot point: one taught pose the robot reaches with a linear move, where
// it makes one spot weld, an arc spot or a laser spot by the installation's
// welding type. Its spot values are its own or, while its standard-parameter
// setting is on, those of the spot-weld project above it. From it the user
// adds a further spot point or a transition point directly after it.
class SpotProgramNodeContribution : public WaypointContribution
{
public:
    using WelderType = weld_common_datatype::welder::WelderType;

    SpotProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<SpotProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~SpotProgramNodeContribution() override;

    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;
    // Its point, and the installation's default row where an arc spot
    // through weld_agent ends with it: every spot that would end so is
    // named, not only the first the script reaches.
    std::string whyNotDefined() override;

    // Edits, one undo step each. A spot value of the other welding type
    // records its step and changes nothing.
    void setSpeed(const double& value);
    void setAcceleration(const double& value);
    void setSpotTime(WelderType type, const double& value);
    void setSpotVoltage(WelderType type, const double& value);
    void setSpotCurrent(WelderType type, const double& value);
    void setSpotPeakPower(WelderType type, const double& value);
    void setSpotScanningFrequency(WelderType type, const double& value);
    void setPushButtonStackedWidgetSelect(const int& index);
    void addSpotProgramNode();
    void addTransitionProgramNode();

    // Script parts: the linear move to the point, and the spot of a welding type.
    void moveNormalScript(
        std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, tesk::velk_scope::MoveNode::ConfigType kind);
    void spotScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, WelderType type);

    // The blend of the move into the point: 0 while the user chose to stop
    // there, so that the spot is fired with the robot standing on the point.
    double moveBlend() const;

    // Titles of the sibling spot points, this one's included, in tree order.
    QList<QString> getExistSpotName();
    // The spot-weld project the node stands in; empty elsewhere.
    std::shared_ptr<SpotStandardValues> parentProject() const;

    static bool isZero(double x);

    // The three spot values of a welding type, own or the project's standard
    // values.
    using SpotValues = SpotStandardValues::Values;
    SpotValues spotValues(WelderType type) const;

private:
    // The project whose standard values the spot uses; empty when it uses
    // its own.
    std::shared_ptr<SpotStandardValues> standardValuesInForce() const;
    // Throws, naming the node and the key, for an arc spot's current or
    // voltage, or a laser spot's power or frequency, the welder cannot be
    // given.
    void requireWeldableSpot(WeldInstallationNode& install, WelderType type, const SpotValues& values);
    // Why the installation's default row cannot end this spot's arc ("it
    // ends the arc with the installation's default process row -5, whose
    // id is below 0"); empty where the spot does not end with it, or can.
    std::string unusableDefaultRow();

    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<SpotProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;

public:
    // The node's settings; the screen reads them directly.
    Attribute<double> spotTime;
    Attribute<double> spotVoltage;
    Attribute<double> spotCurrent;
    Attribute<double> laserSpotTime;
    Attribute<double> spotPeakPower;
    Attribute<double> spotScanningFrequency;
    Attribute<bool> chkSpotStandardParamClicked;
    Attribute<int> stackedWidgetSelect;
    Attribute<double> motionTime;
};
