/*
 * Ties the exit point's form to the shared single-point screen. The stop, blend and radius slots
 * hand over to base class handlers, while the add button goes straight to the contribution.
 */
#include "positioning/exit/exit_program_node_view.h"

#include "positioning/exit/exit_program_node_contribution.h"
#include "program_common/node_screen_styles.h"

#include "ui_exit_program_node_view.h"

ExitProgramNodeView::ExitProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : SinglePointMoveView(std::move(api), parent)
    , m_ui(std::make_unique<Ui::ExitProgramNodeView>())
{ }

// Defaulted here because unique_ptr needs the complete Ui class to delete it.
ExitProgramNodeView::~ExitProgramNodeView() = default;

ExitProgramNodeContribution* ExitProgramNodeView::exitPoint() const
{
    return dynamic_cast<ExitProgramNodeContribution*>(contribution());
}

void ExitProgramNodeView::setupForm()
{
    // setupUi() also connects the slots by their names, so renaming a slot alone unhooks it
    // without a compile error.
    m_ui->setupUi(this);
}

PointScreenFields ExitProgramNodeView::declareFields()
{
    // Starts from the base fields, so the stop/blend controls join the common ones instead of
    // replacing them.
    PointScreenFields fields = SinglePointMoveView::declareFields();
    declareStopBlend(fields);
    return fields;
}

void ExitProgramNodeView::styleForm()
{
    m_ui->pbn_add_new_point->setStyleSheet(node_screen_styles::kFilledButton);
    m_ui->lbl_exit_node_description->setStyleSheet(node_screen_styles::kDescription);
}

void ExitProgramNodeView::on_rdo_stop_clicked()
{
    stopChosen();
}

void ExitProgramNodeView::on_rdo_blend_clicked()
{
    blendChosen();
}

void ExitProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_blend_radius"), text);
}

void ExitProgramNodeView::on_pbn_add_new_point_clicked()
{
    if (auto* node = exitPoint())
        node->addNewExitNode();
}
