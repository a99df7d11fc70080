/*
 * Carries six numbers and three taught positions between the widgets and the node's data model.
 * The Field enum is the common index: it selects a field's line edit, its validator and its key.
 * openView fills the edits from the node, and after that each text change goes through store,
 * which checks the text before it writes the key. The waypoint buttons go through teach and
 * moveTo, and without a contribution nothing is read or written.
 */
#include "seam/intersection_line/intersection_line_program_node_view.h"

#include <QSignalBlocker>
#include <cmath>

#include <velk_scope/keyboard_manager.h>
#include <velk_scope/system_api.h>

#include "foundation/double_range_validator.h"
#include "seam/intersection_line/intersection_line_program_node_contribution.h"

#include "ui_intersection_line_program_node_view.h"

using tesk::velk_scope::DoubleRangeValidator;

namespace {

// The order must match the Field enum, since store uses the field as the index: Distance is 4 and
// so writes "normalDistance". A new field needs its entry here, in values of openView, in edit and
// in buildForm.
const char* const kKeys[]
    = {"acceleration", "speed", "mainPipeRadius", "subPipeRadius", "normalDistance", "nnormalAlpha"};

} // namespace

IntersectionLineProgramNodeView::IntersectionLineProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

IntersectionLineProgramNodeView::~IntersectionLineProgramNodeView() = default;

void IntersectionLineProgramNodeView::buildForm()
{
    m_ui->lbl_input_problem->setStyleSheet("QLabel{color: #E02020;}");
    m_ui->lbl_input_problem->hide();

    // The robot's limits bound the motion; a pipe has a positive radius; the
    // axes' angle lies between 0 and pi.
    const auto system = m_link.system();
    // Returns a function, so the robot's limit is read when that function runs and not while the
    // form is built. Without a system the upper bound is 0, below the lower bound of 1e-6, so no
    // number lies in the range.
    const auto limit = [system](bool speed) {
        return [system, speed]() {
            const double max = !system ? 0.0 : speed ? system->getTcpMaxVelocity() : system->getTcpMaxAcceleration();
            return DoubleRangeValidator::Bounds{1e-6, max};
        };
    };
    const auto fixed = [](double low, double high) {
        return [low, high]() { return DoubleRangeValidator::Bounds{low, high}; };
    };
    m_validators[Acceleration] = std::make_shared<DoubleRangeValidator>(limit(false));
    m_validators[Speed] = std::make_shared<DoubleRangeValidator>(limit(true));
    m_validators[MainRadius] = std::make_shared<DoubleRangeValidator>(fixed(1e-6, 10.0));
    m_validators[SubRadius] = std::make_shared<DoubleRangeValidator>(fixed(1e-6, 10.0));
    m_validators[Distance] = std::make_shared<DoubleRangeValidator>(fixed(0.0, 10.0));
    m_validators[Angle] = std::make_shared<DoubleRangeValidator>(fixed(0.0, M_PI));

    // Without a keyboard manager the fields get no on-screen keyboard, but store still applies the
    // same validators to typed text.
    if (const auto keyboards = m_link.keyboards()) {
        for (int field = 0; field < FieldCount; ++field)
            keyboards->registerDoubleKeyboard(edit(static_cast<Field>(field)), {}, m_validators[field], {});
    }
}

QLineEdit* IntersectionLineProgramNodeView::edit(Field field) const
{
    switch (field) {
    case Acceleration:
        return m_ui->le_acc;
    case Speed:
        return m_ui->le_speed;
    case MainRadius:
        return m_ui->le_big_radius;
    case SubRadius:
        return m_ui->le_small_radius;
    case Distance:
        return m_ui->le_zhouxian_distance;
    case Angle:
        return m_ui->le_zhouxian_angle;
    case FieldCount:
        break;
    }
    // Reached for FieldCount, which has no widget; the loops stop before it, so they can use the
    // pointer unchecked.
    return nullptr;
}

void IntersectionLineProgramNodeView::openView()
{
    auto* node = contribution();
    if (!node)
        return;
    // Listed in the order of the Field enum, like kKeys.
    const double values[FieldCount] = {node->acceleration, node->speed, node->mainPipeRadius, node->subPipeRadius,
        node->normalDistance, node->nnormalAlpha};
    for (int field = 0; field < FieldCount; ++field) {
        QLineEdit* line = edit(static_cast<Field>(field));
        // Filling a field must not fire textChanged. Otherwise store would write the six-digit
        // text back: a stored 0.12345678 is shown as 0.123457 and would be replaced by it.
        const QSignalBlocker blocker(line);
        line->setText(QString::number(values[field], 'g', 6));
    }
    m_ui->lbl_input_problem->hide();
}

void IntersectionLineProgramNodeView::store(Field field, const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    const std::string entry = text.trimmed().toStdString();
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    const auto& validator = m_validators[field];
    if (!number || !std::isfinite(value) || (validator && !validator->isValid(entry))) {
        const QString message
            = !number ? QObject::tr("Error: not a number.") : QString::fromStdString(validator->getMessage(entry));
        m_ui->lbl_input_problem->setText(message);
        m_ui->lbl_input_problem->show();
        return;
    }
    m_ui->lbl_input_problem->hide();
    node->dataModel()->set(kKeys[field], value);
}

void IntersectionLineProgramNodeView::on_le_acc_textChanged(const QString& text)
{
    store(Acceleration, text);
}
void IntersectionLineProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    store(Speed, text);
}
void IntersectionLineProgramNodeView::on_le_big_radius_textChanged(const QString& text)
{
    store(MainRadius, text);
}
void IntersectionLineProgramNodeView::on_le_small_radius_textChanged(const QString& text)
{
    store(SubRadius, text);
}
void IntersectionLineProgramNodeView::on_le_zhouxian_distance_textChanged(const QString& text)
{
    store(Distance, text);
}
void IntersectionLineProgramNodeView::on_le_zhouxian_angle_textChanged(const QString& text)
{
    store(Angle, text);
}

void IntersectionLineProgramNodeView::teach(int waypoint)
{
    // The node is looked up inside the callback, when the position is delivered, and not captured
    // beforehand.
    m_link.teach(this, [this, waypoint](const NodeScreenLink::TaughtPosition& taught) {
        auto* node = contribution();
        if (!node)
            return;
        // Waypoint 2 gives the keys "waypoint2Pose" and "waypoint2Joints".
        const std::string prefix = "waypoint" + std::to_string(waypoint);
        node->dataModel()->set(prefix + "Pose", taught.pose);
        node->dataModel()->set(prefix + "Joints", taught.joints);
    });
}

void IntersectionLineProgramNodeView::moveTo(int waypoint)
{
    auto* node = contribution();
    if (!node)
        return;
    // The move uses the stored pose and not the joints taught with it. A number other than 1 or 2
    // selects the third point.
    m_link.moveLineTo(waypoint == 1 ? node->waypoint1Pose : waypoint == 2 ? node->waypoint2Pose : node->waypoint3Pose);
}

void IntersectionLineProgramNodeView::on_pbn_waypoint_1_clicked()
{
    teach(1);
}
void IntersectionLineProgramNodeView::on_pbn_waypoint_2_clicked()
{
    teach(2);
}
void IntersectionLineProgramNodeView::on_pbn_waypoint_3_clicked()
{
    teach(3);
}
void IntersectionLineProgramNodeView::on_pbn_move1_clicked()
{
    moveTo(1);
}
void IntersectionLineProgramNodeView::on_pbn_move2_clicked()
{
    moveTo(2);
}
void IntersectionLineProgramNodeView::on_pbn_move3_clicked()
{
    moveTo(3);
}
