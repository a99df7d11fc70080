/*
 * Ties the safe point's form to the shared single-point screen, styles it and forwards the add
 * button to the contribution.
 */
#include "positioning/initial/initial_program_node_view.h"

#include "positioning/initial/initial_program_node_contribution.h"
#include "program_common/node_screen_styles.h"

#include "ui_initial_program_node_view.h"

InitialProgramNodeView::InitialProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : SinglePointMoveView(std::move(api), parent)
    , m_ui(std::make_unique<Ui::InitialProgramNodeView>())
{ }

// Defaulted here because unique_ptr needs the complete Ui class to delete it.
InitialProgramNodeView::~InitialProgramNodeView() = default;

InitialProgramNodeContribution* InitialProgramNodeView::safePoint() const
{
    return dynamic_cast<InitialProgramNodeContribution*>(contribution());
}

void InitialProgramNodeView::setupForm()
{
    // setupUi() also connects the click slot by its name, which must keep matching the button's
    // object name.
    m_ui->setupUi(this);
}

void InitialProgramNodeView::styleForm()
{
    m_ui->pbn_newinitial_point->setStyleSheet(node_screen_styles::kFilledButton);
    m_ui->lbl_initial_point_description->setStyleSheet(node_screen_styles::kDescription);
    // The speed caption is the label; the radio button only keeps its state.
    m_ui->rdo_own->hide();
}

void InitialProgramNodeView::on_pbn_newinitial_point_clicked()
{
    // A contribution of another kind gives null, and the click then does nothing.
    if (auto* node = safePoint())
        node->addInitialPoint();
}
