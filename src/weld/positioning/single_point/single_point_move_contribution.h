#pragma once

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/move_node.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>

#include "program_common/node_contribution.h"
#include "program_common/node_identity.h"
#include "program_common/numbered_node.h"

class SinglePointMoveView;
class WeldRootPoses;

// A program node that holds one taught robot position and moves there with a
// joint or a linear move: the safe, approach and exit points (and any later
// node of the kind). Everything it holds lives in its data model under the
// node type's own key names; every edit from a screen or another node is one
// undo step.
class SinglePointMoveContribution : public NodeContribution, public NumberedNode
{
public:
    using ConfigType = tesk::velk_scope::MoveNode::ConfigType;

    // The node type's key names. Keys left empty are not part of the type
    // (the stop/blend choice, for one).
    struct Keys
    {
        NodeIdentity::Keys identity;
        std::string isDefined, pose, joints, tcpOffset;
        std::string movelAcc, movelSpeed, movelBlend, movelTime;
        std::string movejAcc, movejSpeed, movejBlend, movejTime;
        std::string rdoMovelStop, rdoMovejStop, rdoMovelBlend, rdoMovejBlend;

        // Every node type names its keys the same way: the move values after
        // `movePrefix` ("exitMovelAcc"), the taught point after movePrefix +
        // "Point" ("exitPointPose") and the names after `namePrefix`
        // ("exitName"), which the safe point spells differently from its
        // move values. The stop/blend choice is left out.
        static Keys named(const std::string& movePrefix, const std::string& namePrefix);
        // The stop/blend choice, whose keys carry no node type's prefix.
        Keys& withStopBlendChoice();
    };

    // The undo action names of the node type's setters; a type names only
    // those it spells its own way. An empty name leaves the setter out.
    struct ActionNames
    {
        std::string acc = "set_acc";
        std::string speed = "set_acc";
        std::string blend, moveType;
        std::string speedSelect = "rdo_speed_clicked";
        std::string stopSelect, blendSelect, showName;
        std::string pose = "set_pose";
    };

    ~SinglePointMoveContribution() override;

    // --- host slots --------------------------------------------------------
    std::string getTitle() override { return m_identity.title(); }
    // Not defined until a position was taught, or while its stored lists
    // are not six numbers each: the host refuses to run a program holding
    // the node, so the robot never heads for an untaught zero pose.
    std::string whyNotDefined() override;
    // The node's move, then its children.
    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;

    // --- recorded setters (values in the stored SI units) --------------------
    void setAcc(ConfigType type, double value);
    void setSpeed(ConfigType type, double value);
    void setBlend(ConfigType type, double value);
    void setPbnMoveType(ConfigType type, bool flag);
    void setRdoSpeedSelect(ConfigType type, bool flag);
    void setRdoStop(ConfigType type, bool flag);
    void setRdoBlend(ConfigType type, bool flag);
    void setShowName(std::string name);
    void setPose(
        const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset);

    // --- queries ---------------------------------------------------------------
    // The taught pose / joints as the running program reaches them; empty
    // when they cannot be computed (no weld program root above, controller
    // maths failed; logged).
    std::vector<double> getRunningPose();
    std::vector<double> getRunningJointAngle();
    // Writes the node's own lines with the given move type; nothing (logged)
    // without a weld program root above.
    void moveNormalScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, ConfigType type);

    std::shared_ptr<tesk::velk_scope::TreeNode> getTreeNode() { return m_node.treeNode(); }
    // The tree node this node stands in (its weld pattern, or the weld program root).
    std::shared_ptr<tesk::velk_scope::TreeNode> getParentTreeNode() { return m_node.parentTreeNode(); }
    // The weld program root above this node; null when there is none.
    std::shared_ptr<WeldRootPoses> getWeldProgramRoot() { return m_node.weldRoot(); }

    // The titles of this node's siblings (itself included) that carry the
    // display name of its kind, in tree order.
    QStringList siblingTitlesOfKind();

    const NodeIdentity& identity() const { return m_identity; }
    NodeIdentity& identity() { return m_identity; }
    void setNumber(short number) override { m_identity.setNumber(number); }
    // The kind's display name in the current language.
    std::string displayName() const { return m_identity.displayName(); }

    bool isMoveL() const { return m_pbnMovelSelect; }
    bool isMoveJ() const { return m_pbnMovejSelect; }
    bool hasStopBlendChoice() const { return !m_keys.rdoMovelStop.empty(); }
    double acceleration(ConfigType type) const;
    double speed(ConfigType type) const;
    double blend(ConfigType type) const;
    bool speedSelected(ConfigType type) const;
    bool stopSelected(ConfigType type) const;
    bool blendSelected(ConfigType type) const;
    bool moveLToPointEnabled() const { return m_pbnMovelToPointEnable; }
    bool moveJToPointEnabled() const { return m_pbnMovejToPointEnable; }
    std::vector<double> pose() const { return m_pose; }
    std::vector<double> joints() const { return m_joints; }
    std::vector<double> tcpOffset() const { return m_tcpOffset; }
    std::string inverseText() const { return m_inverse; }

protected:
    SinglePointMoveContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<SinglePointMoveView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context, const Keys& keys, ActionNames actions,
        weld_common_datatype::weld_node_management::WeldNodeType kind);

    // A new node of this node's kind takes the next number after those of
    // its kind among `parent`'s children.
    void numberAmong(const std::shared_ptr<tesk::velk_scope::ProgramNode>& node,
        const std::shared_ptr<tesk::velk_scope::TreeNode>& parent) const;

    std::shared_ptr<SinglePointMoveView> m_view;
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;

private:
    bool isLinear(ConfigType type) const { return type == tesk::velk_scope::MoveNode::MOVE_L; }
    Keys m_keys;
    ActionNames m_actions;
    NodeIdentity m_identity;

    tesk::velk_scope::Attribute<bool> m_isDefined;
    tesk::velk_scope::Attribute<std::vector<double>> m_pose;
    tesk::velk_scope::Attribute<std::vector<double>> m_joints;
    tesk::velk_scope::Attribute<std::vector<double>> m_tcpOffset;
    tesk::velk_scope::Attribute<std::string> m_inverse;
    tesk::velk_scope::Attribute<double> m_movelAcc;
    tesk::velk_scope::Attribute<double> m_movelSpeed;
    tesk::velk_scope::Attribute<double> m_movelBlend;
    tesk::velk_scope::Attribute<double> m_movelTime;
    tesk::velk_scope::Attribute<double> m_movejAcc;
    tesk::velk_scope::Attribute<double> m_movejSpeed;
    tesk::velk_scope::Attribute<double> m_movejBlend;
    tesk::velk_scope::Attribute<double> m_movejTime;
    tesk::velk_scope::Attribute<bool> m_pbnMovejSelect;
    tesk::velk_scope::Attribute<bool> m_pbnMovelSelect;
    tesk::velk_scope::Attribute<bool> m_rdoMovelSpeed;
    tesk::velk_scope::Attribute<bool> m_rdoMovejSpeed;
    tesk::velk_scope::Attribute<bool> m_rdoMovelTime;
    tesk::velk_scope::Attribute<bool> m_rdoMovejTime;
    tesk::velk_scope::Attribute<bool> m_rdoMovelStop;
    tesk::velk_scope::Attribute<bool> m_rdoMovejStop;
    tesk::velk_scope::Attribute<bool> m_rdoMovelBlend;
    tesk::velk_scope::Attribute<bool> m_rdoMovejBlend;
    tesk::velk_scope::Attribute<bool> m_pbnMovelToPointEnable;
    tesk::velk_scope::Attribute<bool> m_pbnMovejToPointEnable;
};
