#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/move_node.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>

#include "foundation/weld_common_datatype.h"
#include "program_common/node_contribution.h"
#include "program_common/node_identity.h"
#include "program_common/numbered_node.h"

class BindProgramNodeView;
class WeldInstallationNode;

// One move to a taught point inside a seam. Bind points sit in a folder
// "Bind" among the weld start's children: the first of the folder ends the
// arc, the last strikes it again, so the torch crosses a gap between two
// segments without welding.
class BindProgramNodeContribution : public NodeContribution, public NumberedNode
{
public:
    using ConfigType = tesk::velk_scope::MoveNode::ConfigType;

    BindProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<BindProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~BindProgramNodeContribution() override;

    std::string getTitle() override;
    std::string whyNotDefined() override;
    void generateScript(Writer writer) override;

    // Recorded edits; type 1 (MoveL) edits the linear move's keys, any other
    // the joint move's.
    void setAcc(ConfigType type, double value);
    void setTime(ConfigType type, double value);
    void setBlend(ConfigType type, double value);
    void setSpeed(ConfigType type, double value);
    void setRdoStop(ConfigType type, bool value);
    void setRdoBlend(ConfigType type, bool value);
    void setPbnMoveType(ConfigType type, bool value);
    void setRdoTimeSelect(ConfigType type, bool value);
    void setMovetoEnable(ConfigType type, bool value);
    void setShowName(std::string name);
    void setPose(Pose pose, Pose joints, Pose tcpOffset);

    // Another bind point after this one, in the same folder (one undo step).
    void addNewBind();

    // Lookups.
    // The taught point for the feature the root selects now, and the joint
    // angles that reach it (seeded with the taught ones); empty outside a
    // weld program.
    Pose getRunningPose();
    Pose getRunningJointAngle();

    // Script pieces.
    void moveNormalScript(Writer writer, ConfigType type);
    void weldEndScript(Writer writer, weld_common_datatype::welder::WelderType type);
    void weldStartScript(Writer writer, weld_common_datatype::welder::WelderType type);
    void artsen350ActualScript(Writer writer);
    void laserWeldActualScript(Writer writer);
    void runThreadDetectionArcing(Writer writer, const std::string& name);
    void killThreadDetectionArcing(Writer writer, const std::string& name);
    static bool isZero(double value);

    NodeIdentity& identity() { return m_identity; }
    void setNumber(short number) override { m_identity.setNumber(number); }

private:
    bool isLinear(ConfigType type) const { return type == tesk::velk_scope::MoveNode::MOVE_L; }

    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<BindProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    NodeIdentity m_identity;

public:
    Attribute<bool> bindPointIsDefine;
    Attribute<short> bindPointGussNumberName;
    Attribute<std::string> bindName;
    Attribute<std::string> bindBasicName;
    Attribute<double> bindMovelAcc;
    Attribute<double> bindMovelTime;
    Attribute<double> bindMovejTime;
    Attribute<double> bindMovelBlend;
    Attribute<double> bindMovejBlend;
    Attribute<double> bindMovelSpeed;
    Attribute<double> bindMovejAcc;
    Attribute<double> bindMovejSpeed;
    Attribute<Pose> bindPointPose;
    Attribute<Pose> bindPointJoints;
    Attribute<Pose> bindPointTcpOffset;
    Attribute<std::string> inverseSolutionOfCoordinateSystem;
    Attribute<bool> pbnMovejSelect;
    Attribute<bool> pbnMovelSelect;
    Attribute<bool> rdoMovelStopIsClicked;
    Attribute<bool> rdoMovejStopIsClicked;
    Attribute<bool> rdoMovelSpeedIsClicked;
    Attribute<bool> rdoMovejSpeedIsClicked;
    Attribute<bool> rdoMovelTimeIsClicked;
    Attribute<bool> rdoMovejTimeIsClicked;
    Attribute<bool> pbnMovelToPointEnable;
    Attribute<bool> pbnMovejToPointEnable;
    Attribute<bool> rdoMovelBlendIsClicked;
    Attribute<bool> rdoMovejBlendIsClicked;
};
