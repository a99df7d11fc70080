/*
 * Gives the single-point move what is particular to an exit point: its action names, its
 * stop/blend keys and two commands that append a further exit point. Both commands run as recorded
 * steps and share appendNumberedExit(), which creates the node, numbers it and hangs it at the end
 * of the parent.
 */
#include "positioning/exit/exit_program_node_contribution.h"

#include <QDebug>

#include <velk_scope/program_node.h>

#include "positioning/exit/exit_program_node_view.h"
#include "program_common/weld_pattern_parent.h"

namespace {

// setBlend() returns early on an empty action name, so blend has to be named here for an exit
// point's radius to be stored.
SinglePointMoveContribution::ActionNames exitActions()
{
    SinglePointMoveContribution::ActionNames actions;
    actions.blend = "set_acc";
    actions.moveType = "pbnMove_type_select";
    actions.stopSelect = "set_rdo_stop";
    actions.blendSelect = "set_rdo_blend";
    actions.showName = "exit_show_name_update";
    return actions;
}

} // namespace

ExitProgramNodeContribution::ExitProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
    std::shared_ptr<ExitProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : SinglePointMoveContribution(std::move(api), std::move(view), std::move(model), std::move(context),
        Keys::named("exit", "exit").withStopBlendChoice(), exitActions(),
        weld_common_datatype::weld_node_management::EXIT_NODE)
{ }

std::shared_ptr<WeldPatternParent> ExitProgramNodeContribution::getWeldPattern()
{
    return NodeContext::contributionOf<WeldPatternParent>(getParentTreeNode());
}

// Exit points stay in the order they were made: a new one goes to the end
// of the pattern, not next to the point it was added from.
std::shared_ptr<tesk::velk_scope::ProgramNode> ExitProgramNodeContribution::appendNumberedExit()
{
    const auto parent = getParentTreeNode();
    if (!parent) {
        qWarning().noquote() << "{weld}" << QString::fromStdString(getTitle())
                             << "is not in a program: no exit point added";
        return nullptr;
    }
    const auto node = m_node.createNode(NodeKind::Exit);
    if (!node)
        return nullptr;
    // Numbered before it joins the parent, so the new node is not itself among the siblings whose
    // numbers are collected.
    numberAmong(node, parent);
    parent->addChild(node);
    return node;
}

void ExitProgramNodeContribution::addNewExitNode()
{
    auto* self = this;
    record("add_new_exit", [self]() { self->appendNumberedExit(); });
}

void ExitProgramNodeContribution::buttonAddExitPoint(
    std::vector<double> pose, std::vector<double> joints, std::vector<double> tcpOffset)
{
    auto* self = this;
    // The three vectors are captured by value, so the step owns its copies and does not depend on
    // the caller's.
    record("button_add_new_exit", [self, pose, joints, tcpOffset]() {
        const auto node = self->appendNumberedExit();
        const auto added = node
            ? std::dynamic_pointer_cast<SinglePointMoveContribution>(node->getProgramNodeContribution())
            : nullptr;
        // Without a node of the expected kind no position is written. setPose() calls record()
        // itself, so its action runs nested inside this one.
        if (added)
            added->setPose(pose, joints, tcpOffset);
    });
}
