#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <string>
#include <utility>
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
#include "program_common/seam_segment.h"
#include "weave/welding_plane_map.h"

class LinearProgramNodeView;
class WeldInstallationNode;
namespace weld_common_datatype::weld_node_management {
class WeldNodeManage;
}

// A straight seam segment under a weld start: it welds from where the torch
// stands (the end of the previous motion of its weld start, or the weld
// start's point) to its own taught end point, plain or woven; it strikes the
// arc again after a spot or transition point and ends it where the weld
// start's seam plan says. The weld start, the weld pattern and the
// insertion of siblings read and write its keys through the public
// attributes.
class LinearProgramNodeContribution : public NodeContribution, public NumberedNode, public SeamSegment
{
public:
    LinearProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<LinearProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~LinearProgramNodeContribution() override;

    std::string getTitle() override;
    std::string whyNotDefined() override;
    void generateScript(Writer writer) override;

    // Recorded edits, one undo step each.
    void setConfigType(const short& type);
    void setBlendType(const short& type);
    void setDiagramIndex(const short& index);
    void setMotionType(const short& type);
    void setCartesianSpeed(const double& speed);
    void setCartesianAcceleration(const double& acceleration);
    void setMotionTime(const double& time);
    void setBlendRadius(const double& millimetres);
    void setEndPositionReachable(bool reachable);
    void setLinearWeaveType(weld_common_datatype::welder_move::WeaveType type);
    void setLinearWeldTrackType(weld_common_datatype::welder_move::WeldTrackType type);
    void setNodeName(const std::string& name);
    void setPose(const Pose& pose, const Pose& joints, const Pose& tcpOffset);

    // Insertion of a sibling after this segment (one undo step each).
    void addNewLinear();
    void addNewCircular();
    void addNewBind();

    // Lookups.
    // The taught end point for the feature the root selects now; empty when
    // the node stands outside a weld program or the maths fail.
    Pose getRunningPose();
    // Titles of the linear segments under the same weld start, in tree order.
    QList<QString> getExistLinearName();
    // The weld start's position key of its child with this title (the last
    // of equal titles); 0 when none has it or no weld start is above.
    int getNodeInWeldStartTreeId(std::string name);

    // Script pieces.
    void moveNormalScript(Writer writer, tesk::velk_scope::MoveNode::ConfigType configType, double speed);
    // Where the segment starts: where the nearest preceding motion of the
    // weld start's children left the torch (a segment's end point, the start
    // of a full circle, the last bind point, a spot or transition point), or
    // the weld start's own point.
    std::pair<Pose, std::string> getLastNodePose();
    // False when a computed weave path could not be written.
    bool moveWeaveScript(Writer writer, weld_common_datatype::welder_move::WeaveType weaveType);
    void weldEndScript(Writer writer, weld_common_datatype::welder::WelderType type);
    static bool isZero(double value);

    // Why the weave the weld start's process row asks for cannot be
    // written now; empty when it can (or none is asked for). The screen
    // shows it and the node is not defined while it holds.
    QString weaveProblem();

    NodeIdentity& identity() { return m_identity; }
    void setNumber(short number) override { m_identity.setNumber(number); }

    PointPose taughtEnd() const override { return {endPose, inverseSolutionOfCoordinateSystem}; }
    std::vector<NamedPose> drawnThrough() const override { return {{"Linear", endPose}}; }
    void setSuppressed(bool suppressed) override { isSuppress = suppressed; }

private:
    QString variableBase() const;
    void writeOwnLines(const Writer& writer);
    void endPointLines(const Writer& writer) const;
    struct WeavePath;
    // The weave path between the running start and end poses, worked out
    // once while the weld start's script is written: the segment's check
    // and its lines both ask for it.
    std::shared_ptr<const WeavePath> weavePath(
        weld_common_datatype::welder_move::WeaveType weaveType, const Pose& start, const Pose& end);
    // The weave path between the running start and end poses; empty with
    // `problem` set when there is none.
    std::vector<WeldingPlaneMap::Pose> computedWeavePath(
        weld_common_datatype::welder_move::WeaveType weaveType, const Pose& start, const Pose& end, QString* problem);

    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<LinearProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    NodeIdentity m_identity;

public:
    Attribute<bool> isSuppress;
    Attribute<bool> nodeIsDefine;
    Attribute<short> nodeGussNumberName;
    Attribute<std::string> nodeName;
    Attribute<std::string> nodeBasicName;
    Attribute<int> linearWeaveType;
    Attribute<int> linearWeldTrackType;
    Attribute<bool> editEndPosition;
    Attribute<bool> endPositionReachable;
    Attribute<Pose> endPose;
    Attribute<Pose> endJoints;
    Attribute<Pose> endTcpOffset;
    Attribute<std::string> inverseSolutionOfCoordinateSystem;
    Attribute<double> motionTime;
    Attribute<double> blendRadius;
    Attribute<double> cartesianSpeed;
    Attribute<double> cartesianAcceleration;
    Attribute<short> configType;
    Attribute<short> blendType;
    Attribute<short> diagramIndex;
    Attribute<short> motionType;
};
