#pragma once

#include <QList>
#include <QMultiMap>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_model.h>
#include <velk_scope/program_node.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_factory.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>

#include "program_common/node_contribution.h"
#include "program_common/weld_pattern_parent.h"

class NodeIdentity;
class WeldInstallationNode;
class WeldPatternsProgramNodeView;

// One weld path of a welding program: approach, weld start and exit below
// it, and the multi-layer passes added later. It writes no script of its own;
// it numbers its approach, exit and multi-layer children and leads the motion
// nodes below it to the weld program root.
class WeldPatternsProgramNodeContribution : public NodeContribution, public WeldPatternParent
{
public:
    WeldPatternsProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<WeldPatternsProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~WeldPatternsProgramNodeContribution() override;

    std::string getTitle() override;
    std::string whyNotDefined() override;
    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;

    // Number, basic name and title of the pattern; a title the user gave
    // it is kept.
    NodeIdentity& identity() const { return *m_identity; }

    // --- host handles ----------------------------------------------------
    std::shared_ptr<tesk::velk_scope::ProgramModel> getWeldPatternModel() const;
    std::shared_ptr<tesk::velk_scope::ProgramNodeFactory> getWeldPatternFactory() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldPatternRoot() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldPatternTree() const;
    // The tree node of the weld program root holding this pattern: its
    // parent. Callers cast its contribution and must handle a pattern that
    // the user moved elsewhere (empty, or another node type).
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldTreeNode() const;
    std::shared_ptr<WeldInstallationNode> getInstallPoint() const;
    // First child whose contribution is a weld start; empty when none.
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldStartTreeNode() const;
    // Children that are multi-layer passes, in child order.
    std::vector<std::shared_ptr<tesk::velk_scope::TreeNode>> getCurrentAllMultiWeldTreeNode() const;
    QList<std::string> getCurrentPatternAllChildren() const;
    std::vector<std::string> getWeldPatternChildrenTitle() const;

    // --- numbering of the children ---------------------------------------
    void updateCurrentPatternChildrenNmaeInformation() override;
    QMultiMap<std::string, short> getCurrentPatternChildrenNmaeInformation();
    // Distinct numbers of the approach, exit or multi-layer children (by
    // their display name); empty for any other name. Children whose title
    // carries no number are left out.
    QList<short> getCurrentAllNumberNameByBasicName(std::string name);
    // The number after the last "_" of the node's title; -1 when there is none.
    int getNodeNumberNmae(std::shared_ptr<tesk::velk_scope::ProgramNode> node) const;
    static bool isContiguousArray(QList<short> numbers);
    static short getLostMinNumber(QList<short> numbers);

    bool removesInitialRunLimit() const override { return removeInitialRunLimit; }

    // --- undoable edits ----------------------------------------------------
    void setStackedWidgetPatternsConfigIndex(int index);
    void setRemoveInitialRunLimit(bool on);
    void setMultiWeldTransitionSpeed(double metresPerSecond);
    void setMultiWeldMotionMethod(short method);
    void addMultiWelProgramNode();
    void setCurrentChildrenIsSuppress(bool suppress);

private:
    std::shared_ptr<tesk::velk_scope::ProgramApi> programApi() const;

    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    std::unique_ptr<NodeIdentity> m_identity;
    std::shared_ptr<WeldPatternsProgramNodeView> m_view;
    QMultiMap<std::string, short> m_childrenNumbers;
    std::shared_ptr<tesk::velk_scope::TreeNode> m_treeNode;

public:
    Attribute<bool> nodeIsDefined;
    Attribute<short> nodeGussNumberName;
    Attribute<std::string> nodeName;
    Attribute<std::string> nodeBasicName;
    Attribute<int> stackedWidgetPatternsConfigIndex;
    Attribute<bool> removeInitialRunLimit;
    Attribute<double> multiWeldTransitionSpeed;
    Attribute<short> multiWeldMotionMethod;
};
