#include "positioning/approach/approach_program_node_view.h"

#include "positioning/approach/approach_program_node_contribution.h"
#include "program_common/node_screen_styles.h"

#include "ui_approach_program_node_view.h"

ApproachProgramNodeView::ApproachProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : SinglePointMoveView(std::move(api), parent)
    , m_ui(std::make_unique<Ui::ApproachProgramNodeView>())
{ }

ApproachProgramNodeView::~ApproachProgramNodeView() = default;

ApproachProgramNodeContribution* ApproachProgramNodeView::approach() const
{
    return dynamic_cast<ApproachProgramNodeContribution*>(contribution());
}

void ApproachProgramNodeView::setupForm()
{
    m_ui->setupUi(this);
}

void ApproachProgramNodeView::styleForm()
{
    for (QWidget* button : {m_ui->pbn_add_spot, m_ui->pbn_add_approach})
        button->setStyleSheet(node_screen_styles::kFilledButton);
    // Spot points below an approach point are added from the spot screens;
    // the speed caption is the label, the radio button only keeps its state.
    m_ui->pbn_add_spot->hide();
    m_ui->rdo_own->hide();
}

void ApproachProgramNodeView::on_pbn_add_approach_clicked()
{
    if (auto* node = approach())
        node->addNewApproachNode();
}

void ApproachProgramNodeView::on_pbn_add_spot_clicked()
{
    if (auto* node = approach())
        node->addSpotNode();
}
