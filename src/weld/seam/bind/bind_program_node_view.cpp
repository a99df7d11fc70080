/*
 * Connects the form of a bind point to the shown node. declareFields gives the point screen
 * closures that look the node up afresh at each call, so they follow whichever node is shown and
 * whichever move type it has. Each slot hands its click or text to a method of the base, except
 * the new bind button, which goes straight to the node.
 */
#include "seam/bind/bind_program_node_view.h"

#include "program_common/node_screen_styles.h"
#include "seam/bind/bind_program_node_contribution.h"

#include "ui_bind_program_node_view.h"

using tesk::velk_scope::MoveNode;
using Kind = ScreenFieldTable::Kind;

BindProgramNodeView::BindProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : PointScreen(std::move(api), parent)
    , m_ui(std::make_unique<Ui::BindProgramNodeView>())
{ }

// Defined here because the unique_ptr must see the whole Ui class to delete it, and the header
// only forward declares it.
BindProgramNodeView::~BindProgramNodeView() = default;

BindProgramNodeContribution* BindProgramNodeView::contribution() const
{
    return dynamic_cast<BindProgramNodeContribution*>(shownNode());
}

bool BindProgramNodeView::isLinear() const
{
    const auto* node = contribution();
    // MoveJ wins if both flags are set, as it does in generateScript. With neither set the answer
    // is also false, so code that stores a value must ask hasMoveType first.
    return node && node->pbnMovelSelect && !node->pbnMovejSelect;
}

MoveNode::ConfigType BindProgramNodeView::shownMoveType() const
{
    return isLinear() ? MoveNode::MOVE_L : MoveNode::MOVE_J;
}

bool BindProgramNodeView::hasMoveType() const
{
    const auto* node = contribution();
    return node && (node->pbnMovelSelect || node->pbnMovejSelect);
}

void BindProgramNodeView::setupForm()
{
    // setupUi also connects the on_ slots by object and signal name, so renaming a widget or a
    // slot on one side only cuts the link without a compile error.
    m_ui->setupUi(this);
}

PointScreenFields BindProgramNodeView::declareFields()
{
    // Each move type keeps its own values; the screen shows those of the
    // node's move type.
    const auto ofShownType = [this](double linear, double joint) { return isLinear() ? linear : joint; };
    // The move type is read when the edit arrives, not when the closure is made: with MoveL
    // chosen, a speed of 0.1 goes to setSpeed(MOVE_L, 0.1). hasMoveType is also false without a
    // node, which keeps a null contribution() from being dereferenced.
    const auto store = [this](void (BindProgramNodeContribution::*setter)(MoveNode::ConfigType, double)) {
        return [this, setter](double value) {
            if (hasMoveType())
                (contribution()->*setter)(shownMoveType(), value);
        };
    };
    PointScreenFields f;
    // The readers below use contribution() unchecked, so they may be called only while this
    // returns true.
    f.nodeShown = [this] { return contribution() != nullptr; };
    f.numbers
        .add({"le_speed", "lbl_speed_unit", Kind::Speed, 0, 0,
            [this, ofShownType] { return ofShownType(contribution()->bindMovelSpeed, contribution()->bindMovejSpeed); },
            store(&BindProgramNodeContribution::setSpeed)})
        .add({"le_acceleration", "lbl_acceleration_unit", Kind::Acceleration, 0, 0,
            [this, ofShownType] { return ofShownType(contribution()->bindMovelAcc, contribution()->bindMovejAcc); },
            store(&BindProgramNodeContribution::setAcc)})
        .add({"le_blend_radius", "lbl_blend_radius", Kind::BlendRadius, 0, 0,
            [this, ofShownType] { return ofShownType(contribution()->bindMovelBlend, contribution()->bindMovejBlend); },
            store(&BindProgramNodeContribution::setBlend)});
    f.isLinear = [this] { return isLinear(); };
    f.chooseMoveType
        = [this](bool linear) { contribution()->setPbnMoveType(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J, true); };
    f.ownSpeed = [this] {
        return isLinear() ? contribution()->rdoMovelSpeedIsClicked : contribution()->rdoMovejSpeedIsClicked;
    };
    // A bind point always moves at its own speed: the choice stores nothing.
    f.chooseOwnSpeed = [] {};
    f.blends = [this] {
        return isLinear() ? contribution()->rdoMovelBlendIsClicked : contribution()->rdoMovejBlendIsClicked;
    };
    // Stop has its own setter, so turning blend off calls setRdoStop with true, not setRdoBlend
    // with false.
    f.chooseBlend = [this](bool blend) {
        if (blend)
            contribution()->setRdoBlend(shownMoveType(), true);
        else
            contribution()->setRdoStop(shownMoveType(), true);
    };
    // Joints come before the pose here, while teach takes the pose first; the two have the same
    // type, so a swap would still compile.
    f.taughtPoint = [this] {
        auto* node = contribution();
        return PointScreenFields::TaughtPoint{node->bindPointIsDefine, node->bindPointJoints, node->bindPointPose};
    };
    f.teach = [this](const std::vector<double>& pose, const std::vector<double>& joints,
                  const std::vector<double>& tcpOffset) { contribution()->setPose(pose, joints, tcpOffset); };
    f.canMoveTo = [this](bool linear) {
        return linear ? contribution()->pbnMovelToPointEnable : contribution()->pbnMovejToPointEnable;
    };
    f.runningJoints = [this] { return contribution()->getRunningJointAngle(); };
    f.runningPose = [this] { return contribution()->getRunningPose(); };
    f.rename = [this](const std::string& name) { contribution()->setShowName(name); };
    return f;
}

void BindProgramNodeView::styleForm()
{
    m_ui->pbn_newbind_point->setStyleSheet(node_screen_styles::kFilledButton);
    m_ui->lbl_initial_point_description->setStyleSheet(node_screen_styles::kDescription);
}

void BindProgramNodeView::on_pbn_moveJ_clicked()
{
    moveTypeChosen(false);
}

void BindProgramNodeView::on_pbn_moveL_clicked()
{
    moveTypeChosen(true);
}

void BindProgramNodeView::on_rdo_stop_clicked()
{
    stopChosen();
}

void BindProgramNodeView::on_rdo_blend_clicked()
{
    blendChosen();
}

void BindProgramNodeView::on_rdo_own_clicked()
{
    ownSpeedChosen();
}

void BindProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    // The name must match an entry in declareFields. Qt line edits emit textChanged for text set
    // by code too, so this can also run when the field is filled.
    fieldEdited(QStringLiteral("le_speed"), text);
}

void BindProgramNodeView::on_le_acceleration_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_acceleration"), text);
}

void BindProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_blend_radius"), text);
}

void BindProgramNodeView::on_pbn_edit_point_clicked()
{
    teachPoint();
}

void BindProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    moveJToPoint();
}

void BindProgramNodeView::on_pbn_moveL_to_point_clicked()
{
    moveLToPoint();
}

void BindProgramNodeView::on_pbn_newbind_point_clicked()
{
    if (auto* node = contribution())
        node->addNewBind();
}
