/*
 * Gives the single-point move what is particular to a safe point: its keys, its action names and
 * one recorded command that adds another safe point directly behind this one.
 */
#include "positioning/initial/initial_program_node_contribution.h"

#include <QDebug>

#include "positioning/initial/initial_program_node_view.h"

namespace {

// The safe point offers no speed/time, stop/blend or blend-radius choice.
SinglePointMoveContribution::ActionNames initialActions()
{
    SinglePointMoveContribution::ActionNames actions;
    actions.speed = "set_speed";
    // setRdoSpeedSelect() returns at once on an empty name, so no switch between speed and time is
    // recorded for a safe point.
    actions.speedSelect.clear();
    actions.moveType = "set_pbn_move_type";
    actions.showName = "set_initial_point_showname";
    return actions;
}

} // namespace

InitialProgramNodeContribution::InitialProgramNodeContribution(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<InitialProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : SinglePointMoveContribution(std::move(api), std::move(view), std::move(model), std::move(context),
        Keys::named("initial", "initialPoint"), initialActions(),
        weld_common_datatype::weld_node_management::INITIAL_NODE)
{ }

void InitialProgramNodeContribution::addInitialPoint()
{
    auto* self = this;
    record("add_initial_point", [self]() {
        // Looked up when the step runs; this tree node serves both to find the parent and as the
        // anchor for the insertion.
        const auto own = self->getTreeNode();
        const auto parent = own ? own->getParent() : nullptr;
        if (!parent) {
            qWarning().noquote() << "{weld}" << QString::fromStdString(self->getTitle())
                                 << "is not in a program: no safe point added";
            return;
        }
        const auto node = self->m_node.createNode(NodeKind::Initial);
        if (!node)
            return;
        // Numbering comes before the insertion, so the new node is not counted among its own
        // siblings.
        self->numberAmong(node, parent);
        parent->insertChildAfter(own, node);
    });
}
