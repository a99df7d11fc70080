#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>

#include "foundation/weld_common_datatype.h"
#include "installation/process_rows/craft_param.h"
#include "program_common/node_contribution.h"
#include "program_common/node_identity.h"
#include "program_common/numbered_node.h"
#include "program_common/seam_segment.h"

class CircularProgramNodeView;
class WeldInstallationNode;

// A circular seam segment under a weld start: an arc from where the
// previous motion ended through a taught via point to a taught end point,
// or the full circle through those points, with the controller's sine or
// spiral weaving; it strikes the arc again after a spot or transition point
// and ends it where the weld start's seam plan says.
class CircularProgramNodeContribution : public NodeContribution, public NumberedNode, public SeamSegment
{
public:
    using WeldCircularPoint = weld_common_datatype::welder_move::WeldCircularPoint;

    CircularProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<CircularProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~CircularProgramNodeContribution() override;

    std::string getTitle() override;
    std::string whyNotDefined() override;
    void generateScript(Writer writer) override;

    // Recorded edits, one undo step each.
    void setMoveToPointEnabled(WeldCircularPoint point, bool enabled);
    void setCircleWeaveType(weld_common_datatype::welder_move::WeaveType type);
    void setCircleWeldTrackType(weld_common_datatype::welder_move::WeldTrackType type);
    void setFullCircleType(const bool& full);
    void setCircleMotionType(const short& type);
    void setConfigType(const short& type);
    void setCircleBlendType(const short& type);
    void setDiagramIndex(const short& index);
    void setMotionType(const short& type);
    void setCartesianSpeed(const double& speed);
    void setCartesianAcceleration(const double& acceleration);
    void setMotionTime(const double& time);
    void setBlendRadius(const double& millimetres);
    void setCurrentPositionIndex(const short& index);
    void setNodeName(const std::string& name);

    // Direct writes, inside the caller's own undo step.
    void setMoveToPointEnabled(WeldCircularPoint point);
    void setPose(WeldCircularPoint point, const Pose& pose, const Pose& joints, const Pose& tcpOffset);

    // Insertion of a sibling after this segment (one undo step each).
    void addNewLinear();
    void addNewCircular();
    void addNewBind();

    // Lookups.
    // A taught point for the feature the root selects now; empty outside a
    // weld program.
    Pose getRunningPose(Pose pose, std::string inverse);
    QList<QString> getExistCircularName();

    // Script pieces.
    void normalMoveScript(weld_common_datatype::welder_move::WeldCircularType type, Writer writer);
    void moveWeaveScript(Writer writer, weld_common_datatype::welder_move::WeaveType weaveType,
        weld_common_datatype::weld_node_management::CraftParam row);
    void weldEndScript(Writer writer);
    double getBlendRadius(const short& blendType);
    double getMotionTime(const short& motionType);
    double getCartesianAcceleration(const short& configType);
    static bool isZero(double value);

    NodeIdentity& identity() { return m_identity; }
    void setNumber(short number) override { m_identity.setNumber(number); }

    PointPose taughtEnd() const override { return {endPose, secondPointInverseSolutionOfCoordinateSystem}; }
    std::vector<NamedPose> drawnThrough() const override { return {{"Circular", viaPose}, {"Circular", endPose}}; }
    void setSuppressed(bool suppressed) override { isSuppress = suppressed; }

private:
    weld_common_datatype::welder_move::WeldCircularType circleType() const;
    // The installation's welding type as the arc lines take it.
    int weldType();

    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<CircularProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    NodeIdentity m_identity;

public:
    Attribute<bool> isSuppress;
    Attribute<bool> nodeIsDefine;
    Attribute<short> nodeGussNumberName;
    Attribute<std::string> nodeName;
    Attribute<std::string> nodeBasicName;
    Attribute<int> circleWeaveType;
    Attribute<int> circleWeldTrackType;
    Attribute<bool> viaPositionAccess;
    Attribute<bool> endPositionAccess;
    Attribute<Pose> viaPose;
    Attribute<Pose> viaJoints;
    Attribute<Pose> viaTcpOffset;
    Attribute<Pose> endPose;
    Attribute<Pose> endJoints;
    Attribute<Pose> endTcpOffset;
    Attribute<double> motionTime;
    Attribute<double> blendRadius;
    Attribute<double> cartesianSpeed;
    Attribute<double> cartesianAcceleration;
    Attribute<std::string> firstPointInverseSolutionOfCoordinateSystem;
    Attribute<std::string> secondPointInverseSolutionOfCoordinateSystem;
    Attribute<short> configType;
    Attribute<bool> fixCircleType;
    Attribute<bool> fullCircleType;
    Attribute<bool> unconstrainedCircleType;
    Attribute<short> circleBlendType;
    Attribute<short> diagramIndex;
    Attribute<short> motionType;
    Attribute<short> currentPositionIndex;
};
