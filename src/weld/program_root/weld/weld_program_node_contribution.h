#pragma once

#include <QList>
#include <QMultiMap>
#include <QString>
#include <QStringList>
#include <array>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/feature.h>
#include <velk_scope/io.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_model.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_factory.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/tcp.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>
#include <velk_scope/waypoint_model.h>
#include <velk_scope/waypoint_node.h>

#include "program_common/node_contribution.h"
#include "program_common/script_pass_memo.h"
#include "program_common/weld_root_poses.h"

class SpotWeldProjectProgramNodeContribution;
class WeldInstallationNode;
class WeldPatternsProgramNodeContribution;
class WeldProgramNodeView;
namespace weld_common_datatype {
namespace weld_node_management {
class WeldNodeManage;
}
} // namespace weld_common_datatype

// The weld program root: the node a user inserts to begin a welding program.
// It keeps the program-wide welding choices (dry run, arc detection, tool and
// coordinate feature), builds the tree of safe point, weld patterns and
// spot-weld projects below it, runs the torch-button teach-in, writes the
// script lines every welding program needs first, and serves the pose and
// tool operations of every motion node below it. Motion nodes reach it by
// walking up the tree to the first node that serves `WeldRootPoses`.
class WeldProgramNodeContribution : public NodeContribution, public WeldRootPoses
{
public:
    using Point = std::vector<double>;

    WeldProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<WeldProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~WeldProgramNodeContribution() override;

    void openView() override;
    void closeView() override;
    std::string getTitle() override;
    std::string whyNotDefined() override;
    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;

    // --- settings --------------------------------------------------------
    void setImitateRun(bool on);
    void setArcDetetion(bool on);
    // Inverts dry run without an undo step (the torch's arc-control button).
    void updateRunningStatus();

    // --- host and installation -------------------------------------------
    // Empty when the host has no welding installation.
    std::shared_ptr<tesk::velk_scope::WaypointModel> getWaypointModelPtr() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldRootTree() const;
    std::shared_ptr<tesk::velk_scope::ProgramNodeFactory> getProgramNodeFactoryPtr() const;
    std::shared_ptr<WeldProgramNodeView> view() const { return m_view; }

    // The device-service preamble and the stop and pause hooks.
    // `declareProxy`: the device proxy is declared here (the first root written).
    void addArcBreakingScript(
        std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, bool deviceMode, bool declareProxy = true);
    // Whether no weld root is written before this one at its level.
    bool isFirstRootWritten() const;

    // --- pose and tool helpers of the motion nodes ----------------------
    // Script expression of a taught point relative to the chosen feature,
    // from the inverse-coordinate text stored with the point and the name of
    // its pose variable. A stored text that is not six finite numbers counts
    // as no inverse.
    QString getRunningPose(const QString& inverseText, const QString& poseExpression) override;
    // The same, computed now. Empty when the controller maths fail (logged).
    std::vector<double> getRunningPose(const QString& inverseText, const std::vector<double>& pose) override;
    // Inverse of the chosen feature's pose as "a,b,c,d,e,f"; empty for the
    // Base and Tool features (and, logged, when the maths fail).
    QString obtainTheInverseCoordinateSystem() override;
    bool usesUserFeature() override;
    bool imitatesRun() const override { return weldImitateRun; }
    bool detectsArc() const override { return weldArcDetetion; }
    // Only where a weld-parameters node below is written.
    bool strikesNotePreFlow() override;
    std::vector<double> analyzingTheInverseCoordinateSystem(const std::string& text);
    // The six numbers of an inverse-coordinate text that can be used, or
    // nothing ("0", a missing or bad number, a non-finite value).
    static std::optional<std::vector<double>> usableInverse(const QString& inverseText);
    // Pose composition a * b; empty when the maths fail (logged).
    std::vector<double> poseTrans(std::vector<double> a, std::vector<double> b);
    // Joint angles for the running pose of a point, seeded with
    // `referenceJoints`; empty when the controller cannot give them (logged).
    std::vector<double> getRunningJointPositions(const QString& inverseText, const std::vector<double>& pose,
        const std::vector<double>& referenceJoints) override;
    // 0 the active TCP, 1 ignore the active TCP, 2 the named TCP.
    int getTcpSelectionType();
    std::vector<double> getRealTcpOffset() override;
    QStringList getTcpNames();
    QStringList getFeatureNames();
    void setTcpSelection(const QString& name);
    void setFeatureSelection(const QString& name);

    // --- tree building ---------------------------------------------------
    void buildWeldProcess();
    void buildSpotWeldProject();
    void buildInitTree();
    void addWeldProcess();
    void oneClickClear();
    void clearCurrentRootTree();
    void buildFreedriveTree();
    void updateCurrentWeldChildren();
    std::map<int, std::shared_ptr<tesk::velk_scope::TreeNode>> getAllWeldChildren();
    QMultiMap<std::string, short> getCurrentWeldChildrenNameInformation();
    QList<short> getCurrentAllNumberNameByBasicName(std::string basicName);
    std::vector<std::shared_ptr<WeldPatternsProgramNodeContribution>> getAllWeldPattern();
    QStringList getAllWeldPatternNames();
    bool determineWhetherTheProjectNodeExists();
    std::vector<std::shared_ptr<SpotWeldProjectProgramNodeContribution>> getExistAllSpotWeldProject();
    // Titles of the spot-weld projects below the root, in child order.
    QStringList getExistAllSpotWeldProjectNames();
    short obtainArcStartingPointSubscript();
    QStringList getWaypoinNames();
    void renameWaypointNode(std::shared_ptr<tesk::velk_scope::WaypointNode> node, QString name);
    void addArcPoints(std::vector<double> pose, std::vector<double> joints);
    // Position among the root's children of the weld pattern the torch
    // teaches (0 while there is none): the one a "New weld process" (on the
    // screen or at the torch) added last that the tree still holds, so that
    // an undo, a redo or a removal moves the torch with the tree; else (a
    // loaded root) the root's last weld pattern, so a press goes on with the
    // program instead of teaching its safe point again.
    short currentWeldIndex() const;

    // --- torch-button teach-in -------------------------------------------
    void updateTheTimerStatus();
    void buttonAddProgram();
    bool obtainTheStatusOfTheArcStartCommand();
    bool obtainTheStatusOfTheArcExtinguishingCommand();
    bool obtainArcCommandStatus();
    bool getLineCommandStatus();
    bool obtainTheStatusOfAddingProjectInstructions();
    bool getStartupCommandStatus();
    bool getOneClickClearCommand();
    bool obtainArcStartStatus();
    bool determineWhetherSafetyPointsAreDefined();
    bool determineIfAdjacentPointsAreEnabled();
    bool determineWhetherTheArcStartingPointIsEnabled();
    bool determineExitPointConditions();
    bool determineWhetherTheFirstExitPointIsEnabled();
    void assignSafetypoints(Point pose, Point joints, Point tcpOffset);
    void adjacentPointOfAssignment(Point pose, Point joints, Point tcpOffset);
    void assignArcStartingPoint(Point pose, Point joints, Point tcpOffset);
    void assignmentExitPoint(Point pose, Point joints, Point tcpOffset);
    void addExitPoint(Point pose, Point joints, Point tcpOffset);
    void addProximityPoints(Point pose, Point joints, Point tcpOffset);
    void addLinearPoints();
    void buttonAddArcMiddlePoint(Point pose, Point joints, Point tcpOffset);
    // Whether the circular segment made last now has both its points.
    bool buttonAddArcEndPoint(Point pose, Point joints, Point tcpOffset);
    // Arc started, arc ended, next arc point an end point: as the torch
    // left them in the weld pattern it teaches.
    const std::array<bool, 3>& teachStates() const;

private:
    enum class FeatureKind { Base, Tool, User };
    FeatureKind featureKind() const;
    // The script name of the chosen user feature when the script cannot use
    // it as a name ("end", "9abc"); empty for a usable one and for base and tool.
    std::string unusableFeatureName() const;
    std::shared_ptr<tesk::velk_scope::ProgramApi> programApi() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> childAt(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& parent, int position) const;
    std::shared_ptr<tesk::velk_scope::TreeNode> currentWeldPattern() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> weldStartOfCurrentPattern() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> neighbourOfWeldStart(int offset) const;
    std::shared_ptr<tesk::velk_scope::ProgramNode> appendNumberedWeldPattern();
    // The torch teaches `pattern` from now on, from its first point.
    void makeCurrent(const std::shared_ptr<tesk::velk_scope::ProgramNode>& pattern);
    // A weld pattern the torch was pointed at, with the teach states it was
    // left in.
    struct PointedPattern
    {
        std::weak_ptr<tesk::velk_scope::ProgramNode> node;
        std::array<bool, 3> teachStates{};
    };
    // The one the torch teaches (see currentWeldIndex); null while the root
    // holds no weld pattern.
    PointedPattern* pointedPattern() const;
    std::array<bool, 3>& liveTeachStates();
    bool readButton(int button, short inputIndex);

    std::shared_ptr<WeldProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;

public:
    // The node's settings, one data-model key each. Motion nodes read
    // weldImitateRun, weldArcDetetion and cmbFeatureShow directly.
    Attribute<bool> weldNodeIsDefine;
    Attribute<short> weldGussNumberName;
    Attribute<std::string> weldBasicName;
    Attribute<bool> weldImitateRun;
    Attribute<bool> weldArcDetetion;
    Attribute<std::string> cmbTcpShow;
    Attribute<bool> selectUseActiveTcp;
    Attribute<std::shared_ptr<tesk::velk_scope::TCP>> selectClientTcp;
    Attribute<std::shared_ptr<tesk::velk_scope::Feature>> selectFeature;
    Attribute<std::string> cmbFeatureShow;
    Attribute<bool> selectIgnoreActiveTcp;

private:
    std::shared_ptr<weld_common_datatype::weld_node_management::WeldNodeManage> m_identity;
    std::shared_ptr<tesk::velk_scope::ProgramModel> m_programModel;
    std::shared_ptr<tesk::velk_scope::ProgramNodeFactory> m_factory;
    std::shared_ptr<tesk::velk_scope::TreeNode> m_treeNode;
    // What the nodes below ask of the whole program while its script is
    // written.
    ScriptPassMemo m_scriptPass;

    // Tree building: memory only. The patterns the torch was pointed at,
    // the last one last: an undo that takes one out of the tree hands the
    // torch back to the one before, as it was left, and a redo gives it
    // back. A loaded root's children come after it, so its last weld
    // pattern is looked for when the torch first asks.
    mutable std::list<PointedPattern> m_pointedPatterns;
    std::map<int, std::shared_ptr<tesk::velk_scope::TreeNode>> m_allWeldChildren;
    QMultiMap<std::string, short> m_weldChildrenNameInformation;

    // Teach-in: memory only.
    std::vector<std::shared_ptr<tesk::velk_scope::Io>> m_digitalInputs;
    std::array<bool, 8> m_buttonStates{};
    // While no weld pattern is there to teach (an arc-end press then still
    // counts, as it always has).
    std::array<bool, 3> m_teachStatesWithoutPattern{};
};
