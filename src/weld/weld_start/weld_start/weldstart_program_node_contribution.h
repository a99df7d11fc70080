#pragma once

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/move_node.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>

#include "foundation/weld_common_datatype.h"
#include "installation/process_rows/craft_param.h"
#include "program_common/arc_owner.h"
#include "program_common/child_numbering.h"
#include "program_common/node_contribution.h"
#include "program_common/script_pass_memo.h"

class WeldInstallationNode;
class WeldPatternParent;
class WeldRootPoses;
class WeldStartProgramNodeView;
class NodeIdentity;
class SeamPlan;

// The first node of a seam: it moves the robot to the seam's start, strikes
// the arc (or starts the laser), watches the arc in a script thread and owns
// the seam's segments, which ask it (as their ArcOwner) for their process
// row and the seam's points.
class WeldStartProgramNodeContribution : public NodeContribution, public ChildNumbering, public ArcOwner
{
public:
    using Writer = NodeContribution::Writer;
    using ConfigType = tesk::velk_scope::MoveNode::ConfigType;
    using CraftParam = weld_common_datatype::weld_node_management::CraftParam;
    using Programmatic = weld_common_datatype::welder_move::Programmatic;
    using ProgramNodePtr = std::shared_ptr<tesk::velk_scope::ProgramNode>;

    WeldStartProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<WeldStartProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~WeldStartProgramNodeContribution() override;

    std::string getTitle() override;
    std::string whyNotDefined() override;
    void generateScript(Writer writer) override;

    // Lookups.
    int obtainWeldingProcessID() override;
    std::map<int, CraftParam> getinstallCraftParam();
    std::vector<double> getRunningJointAngle();
    TreeNodePtr getCurrentRoot() { return m_node.treeNode(); }
    TreeNodePtr getWeldPatternTree();
    std::shared_ptr<WeldPatternParent> getWeldPattern();
    // The weld program root as the node's script reaches it: through the
    // weld pattern it stands in. Outside a pattern there is none, and the
    // node writes no approach and strikes nothing; its children are still
    // written.
    std::shared_ptr<WeldRootPoses> getWeldProgramRoot() { return getWeldPattern() ? m_node.weldRoot() : nullptr; }

    // The row of the installation whose id is the node's process id; every
    // field 0 when there is none.
    CraftParam obtainWeldingProcessParameterInformation() override;
    // Whether the node's process id names a row the installation holds.
    bool hasWeldingProcessRow() override;
    CraftParam getCraftParam();
    // The process id of a node made new in an installation that marks no
    // default row: it waits for a row chosen on its screen, where -1 is
    // "No", the user's choice of a seam without an arc.
    static constexpr int kAwaitingRow = -2;
    // The node would strike the arc, or move its segments, with a process
    // row that the installation does not hold (any id below 0 but "No"
    // among them), or has no row chosen yet (kAwaitingRow): it waits for a
    // row, and the run is refused.
    bool waitsForRow();
    // What that is, for a person ("it strikes the arc with process row 7,
    // which the arc table does not hold"; "... with process row -7, whose
    // id is below 0").
    std::string missingRowReason();
    // Why the node's own point is not taught yet (or its stored lists are
    // no taught point); empty once it is. The torch goes on with the seam
    // from then on, also while the node waits for a process row.
    std::string untaughtPoint();
    // Its arc switched on and the node not suppressed: the seam strikes
    // with the node's row where it strikes at all.
    bool strikesOwnArc();

    // Recorded edits.
    void setWhethereToArc(bool value);
    void setCmbWeldTrackSelect(int value);
    void setParameterID(const int& value);
    void setShowName(std::string name);
    void setPbnWeldTrackClicked(bool value);
    void setPbnMoveType(ConfigType type, bool value);
    void setAcc(ConfigType type, double value);
    void setSpeed(ConfigType type, double value);
    void setTime(ConfigType type, double value);
    void setBlend(ConfigType type, double value);
    void setMovetoEnable(ConfigType type, bool value);
    void setRdoSpeedSelect(ConfigType type, bool value);
    void setRdoTimeSelect(ConfigType type, bool value);
    void setRdoStopSelect(ConfigType type, bool value);
    void setRdoBlendSelect(ConfigType type, bool value);

    // Script.
    void moveNormalScript(Writer writer, ConfigType type);
    void weldStartScript(Writer writer, weld_common_datatype::welder::WelderType type);
    void artsen350ActualScript(Writer writer) override;
    void laserWeldActualScript(Writer writer) override;
    void runThreadDetectionArcing(Writer writer, const std::string& name) override;
    void runThreadDetectionArcing(Writer writer, const std::string& name, const std::string& strikingNode) override;
    void killThreadDetectionArcing(Writer writer, const std::string& name) override;
    // Whether the seam's strikes write arc (or laser) lines at all: a process
    // row chosen that the installation holds, the arc switched on, the node
    // not suppressed and no dry run.
    bool arcEnabledForSeam() override;
    std::string whyNoArc() override;
    // Whether the node's own lines strike the arc (or start the laser), as
    // generateScript() would write them now: only with something to weld.
    bool writesArcStart();
    // Whether each strike of the seam (the node's or a restart after a
    // break) starts the detection thread.
    bool startsDetectionThread() override;
    // Whether an arc struck under this node's root and installation is
    // watched by the detection thread: arc detection on and a welder form
    // that reports the arc. The multi-layer beads strike their own arcs and
    // ask this alone.
    bool watchesArc() override;
    // The script-safe stem of the node's point variables, such as Weldstart_0.
    std::string pointVariableStem();

    // Children and segment queries.
    void addLinear();
    void addLinear(Programmatic fill);
    void addCircular();
    void addCircular(Programmatic fill);
    ProgramNodePtr newCircular();
    void addSpotPoint();
    int getNodeNumberNmae(ProgramNodePtr node);
    void insertFolderChildren(ProgramNodePtr folder) override;
    bool determineFolderContribution(ProgramNodePtr node);
    std::vector<std::string> getCurrentExistAllNameOfBindNode();
    QList<short> getAllBindGuessName();
    void updateCurrentWeldStartChildren();
    QMap<int, TreeNodePtr> getAllWeldSatrtChildren();
    QMultiMap<std::string, short> getCurrentWeldStartChildrenNmaeInformation();
    QList<short> getCurrentAllNumberNameByBasicName(std::string kindName);
    QList<short> numbersOfChildren(const std::string& kindName) override;
    int getNodeInWeldStartTreeId(std::string title) override;
    std::vector<TreeNodePtr> getCurrentNodeAllWeldTrajectory();
    std::pair<std::vector<double>, std::string> getWeldUserNodeEndPose(ProgramNodePtr node);
    // Which children strike and end the arc and where the torch stands
    // before each: computed once while the node writes its script, afresh
    // at any other time.
    std::shared_ptr<const SeamPlan> seamPlan();
    ScriptPassMemo& scriptPassMemo() override { return m_scriptPass; }

    // The seam's start and the linear move to it, as the seam's nodes read them.
    PointPose seamStartPoint() const override { return {weldstart_pose, inverseSolutionOfCoordinateSystem}; }
    bool reachesSeamLinearly() const override { return movel_is_select; }
    double linearSpeed() const override { return weldstart_movel_speed; }
    double linearAcceleration() const override { return weldstart_movel_acc; }
    double linearBlend() const override { return weldstart_movel_blend; }

    // Torch-taught points.
    void setPose(
        const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset);
    void buttonAddArcMiddlePoint(std::vector<double> pose, std::vector<double> joints, std::vector<double> tcpOffset);
    void buttonAddArcEndPoint(std::vector<double> pose, std::vector<double> joints, std::vector<double> tcpOffset);
    ProgramNodePtr getNewCircularServiceCache();

    // Kind names by which children are told apart in their titles.
    static std::string linearKindName();
    static std::string circularKindName();
    static std::string spotKindName();
    static std::string weldParamsKindName();
    static std::string transitionKindName();

private:
    struct ChildKind;
    ProgramNodePtr createNumberedChild(const ChildKind& kind);
    void addChild(const ChildKind& kind, const std::string& actionName, Programmatic fill, bool readPose);
    std::vector<double> robotPose(bool joints);
    std::string writeProcessVariable(const char* name, double value) const;
    std::optional<CraftParam> lookUpProcessRow();
    // The row a node takes where none is stored: the installation's
    // default, or kAwaitingRow where it marks none; "No" without an
    // installation.
    int installationDefaultRow() const;

    std::shared_ptr<WeldStartProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    std::unique_ptr<NodeIdentity> m_identity;
    QMap<int, TreeNodePtr> m_childrenByPosition;
    QMultiMap<std::string, short> m_childNumbersByKind;
    std::vector<ProgramNodePtr> m_bindFolders;
    ProgramNodePtr m_newCircularServiceCache;
    // The seam's plan and process row, worked out once while the node
    // writes its script.
    ScriptPassMemo m_scriptPass;

public:
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    Attribute<bool> chk_whethere_to_arc;
    Attribute<bool> weldstart_is_define;
    Attribute<short> weldstart_guss_number_name;
    Attribute<std::string> weldstart_name;
    Attribute<std::string> weldstart_basic_name;
    Attribute<std::vector<double>> weldstart_pose;
    Attribute<std::vector<double>> weldstart_joints;
    Attribute<std::vector<double>> weldstart_tcp_offset;
    Attribute<std::string> inverseSolutionOfCoordinateSystem;
    Attribute<bool> movel_is_select;
    Attribute<bool> movej_is_select;
    Attribute<double> weldstart_movel_acc;
    Attribute<double> weldstart_movel_time;
    Attribute<double> weldstart_movel_speed;
    Attribute<double> weldstart_movel_blend;
    Attribute<double> weldstart_movej_time;
    Attribute<double> weldstart_movej_blend;
    Attribute<double> weldstart_movej_acc;
    Attribute<double> weldstart_movej_speed;
    Attribute<int> cmb_weld_track;
    Attribute<bool> pbn_movel_select;
    Attribute<bool> pbn_movej_select;
    Attribute<bool> pbn_weld_track_select;
    Attribute<bool> rdo_movel_stop_is_clicked;
    Attribute<bool> rdo_movej_stop_is_clicked;
    Attribute<bool> pbn_movel_to_point_enable;
    Attribute<bool> pbn_movej_to_point_enable;
    Attribute<bool> rdo_movel_speed_is_clicked;
    Attribute<bool> rdo_movel_time_is_clicked;
    Attribute<bool> rdo_movej_speed_is_clicked;
    Attribute<bool> rdo_movej_time_is_clicked;
    Attribute<bool> rdo_movel_blend_is_clicked;
    Attribute<bool> rdo_movej_blend_is_clicked;
    Attribute<bool> isSuppress;
    Attribute<int> parameterID;
};
