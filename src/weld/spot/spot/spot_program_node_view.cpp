/*
 * Shows one spot point at a time in two tabs and carries edits back to its node. Most of the work
 * is table-driven: declareFields and declareSpotValues describe each numeric field as a widget
 * name with limits, a getter and a setter, and the text slots only pass the name and the new text
 * to fieldEdited. The lambdas look the node up through contribution() when they run, so nothing is
 * bound to a particular point. openView brings tab, check box and page in line with the shown
 * node, and the installation's welding type decides which of the arc and laser fields are in
 * force.
 */
#include "spot/spot/spot_program_node_view.h"

#include <QButtonGroup>

#include <velk_scope/waypoint_node.h>

#include "installation/weld_installation_node.h"
#include "program_common/node_screen_styles.h"
#include "spot/spot/spot_program_node_contribution.h"

#include "ui_spot_program_node_view.h"

using tesk::velk_scope::WaypointNode;
using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;
using Kind = ScreenFieldTable::Kind;
using Spot = SpotProgramNodeContribution;

SpotProgramNodeView::SpotProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : WaypointScreen(std::move(api), parent)
    , m_ui(std::make_unique<Ui::SpotProgramNodeView>())
{ }

SpotProgramNodeView::~SpotProgramNodeView() = default;

SpotProgramNodeContribution* SpotProgramNodeView::contribution() const
{
    // Null when no node is shown or the shown one is of another type, so the slots that touch the
    // node test the result first.
    return dynamic_cast<SpotProgramNodeContribution*>(shownNode());
}

void SpotProgramNodeView::setupForm()
{
    // Has to come first, since the lines below use the widgets it creates. It also connects the
    // on_<widget>_<signal> slots by name, so renaming a widget in the form means renaming its slot
    // too.
    m_ui->setupUi(this);
    // The point tab and the spot-value tab.
    auto* tabs = new QButtonGroup(this);
    // The button ids double as page indexes of stk_function: a click on pbn_params emits id 1 and
    // brings up page 1.
    tabs->addButton(m_ui->pbn_params, 1);
    tabs->addButton(m_ui->pbn_moveL, 0);
    connect(tabs, &QButtonGroup::idClicked, this, [this](int id) { slotUpdateStackedWidgetSelect(id); });
    // Locked until openView knows whether the shown point uses its own values.
    enableOwnValues(false);
}

PointScreenFields SpotProgramNodeView::declareFields()
{
    // A spot point is always reached with a linear move: no move-type buttons.
    PointScreenFields f = waypointFields<SpotProgramNodeContribution>([this] { return contribution(); });
    f.numbers
        .add(
            {"le_speed", "lbl_speed_unit", Kind::Speed, 0, 0, [this] { return double(contribution()->cartesianSpeed); },
                [this](double value) { contribution()->setSpeed(value); }})
        .add({"le_acceleration", "lbl_acceleration_unit", Kind::Acceleration, 0, 0,
            [this] { return double(contribution()->cartesianAcceleration); },
            [this](double value) { contribution()->setAcceleration(value); }});
    declareSpotValues(f.numbers);
    f.chooseOwnSpeed = [this] { contribution()->setRadioButtonMotionType(WaypointNode::TOOL_MOTION); };
    f.siblingTitles = [this] { return QStringList(contribution()->getExistSpotName()); };
    f.accelerationFrame = QStringLiteral("frm_acceleration");
    return f;
}

// The values the spot will weld with: the project's standard values while
// the point uses them, else its own (edits always store the point's own).
// Only the page of the installation's welding type is filled and edited:
// the other one is hidden, and nothing shown there may reach the point.
void SpotProgramNodeView::declareSpotValues(ScreenFieldTable& numbers)
{
    // Builds a getter for one part of the values. It asks the node on each call, so a refill after
    // a change of the standard setting picks up the other set. For example, value(ARC_WELDING,
    // &V::first) reads spotValues(ARC_WELDING).first.
    const auto value = [this](WelderType type, double Spot::SpotValues::*part) {
        return [this, type, part] { return contribution()->spotValues(type).*part; };
    };
    // Builds the matching setter with the welding type fixed in it. That is how the arc and the
    // laser time field can share setSpotTime.
    const auto store = [this](void (Spot::*setter)(WelderType, const double&), WelderType type) {
        return [this, setter, type](double v) { (contribution()->*setter)(type, v); };
    };
    using V = Spot::SpotValues;
    // The meaning of first and second depends on the type: current and voltage for arc, peak power
    // and scanning frequency for laser. The two numbers in each row are its lowest and highest
    // value, so the arc current runs from 10 to 350.
    numbers
        .add({"le_artsen_spot_current", {}, Kind::WholeAmperes, 10, 350, value(ARC_WELDING, &V::first),
            store(&Spot::setSpotCurrent, ARC_WELDING)})
        .add({"le_artsen_spot_voltage", {}, Kind::Number, 1.4, 50, value(ARC_WELDING, &V::second),
            store(&Spot::setSpotVoltage, ARC_WELDING)})
        .add({"le_artsen_spot_time", {}, Kind::Number, 0, 5, value(ARC_WELDING, &V::time),
            store(&Spot::setSpotTime, ARC_WELDING)})
        .add({"le_laser_peak_power", {}, Kind::Number, 0, 10, value(LASER_WELDING, &V::first),
            store(&Spot::setSpotPeakPower, LASER_WELDING)})
        .add({"le_laser_scanning_frequency", {}, Kind::Number, 0, 5, value(LASER_WELDING, &V::second),
            store(&Spot::setSpotScanningFrequency, LASER_WELDING)})
        .add({"le_laser_spot_time", {}, Kind::Number, 0, 20, value(LASER_WELDING, &V::time),
            store(&Spot::setSpotTime, LASER_WELDING)});
    // The inner lambda compares at call time, so a change of the installation's welding type takes
    // effect without declaring the fields again.
    const auto inForce = [this](WelderType type) { return [this, type] { return weldTypeInForce() == type; }; };
    // These names must match the rows added above, or the condition has no row to apply to.
    for (const char* field : {"le_artsen_spot_current", "le_artsen_spot_voltage", "le_artsen_spot_time"})
        numbers.inForceWhile(field, inForce(ARC_WELDING));
    for (const char* field : {"le_laser_peak_power", "le_laser_scanning_frequency", "le_laser_spot_time"})
        numbers.inForceWhile(field, inForce(LASER_WELDING));
}

int SpotProgramNodeView::weldTypeInForce() const
{
    auto* node = contribution();
    const auto install = node ? node->getInstall() : nullptr;
    // The -1 equals neither welding type, so without a node or an installation no spot value is in
    // force and openView leaves the page as it is.
    return install ? int(install->weldTypeIndex) : -1;
}

void SpotProgramNodeView::styleForm()
{
    namespace styles = node_screen_styles;
    m_ui->frm_function_type->setStyleSheet(styles::kToggleFrame);
    m_ui->pbn_params->setStyleSheet(styles::kToggleButton);
    for (QWidget* edit : {m_ui->le_artsen_spot_current, m_ui->le_artsen_spot_voltage, m_ui->le_artsen_spot_time,
             m_ui->le_laser_peak_power, m_ui->le_laser_scanning_frequency, m_ui->le_laser_spot_time})
        edit->setStyleSheet(styles::kFramedFieldEdit);
    for (QWidget* button : {m_ui->pbn_add_spot, m_ui->pbn_add_new_node})
        button->setStyleSheet(styles::kFilledButton);
}

void SpotProgramNodeView::openView()
{
    PointScreen::openView();
    auto* node = contribution();
    if (!isBuilt() || !node)
        return;
    // The tab last chosen for this point, which slotUpdateStackedWidgetSelect stored in the node.
    showTab(node->stackedWidgetSelect);
    // The box shows the node's own choice: a screen still checked from the
    // last spot point would claim standard values for one that uses its own.
    const bool standard = node->chkSpotStandardParamClicked;
    {
        const QSignalBlocker blocker(m_ui->chk_spot_standard_param);
        m_ui->chk_spot_standard_param->setChecked(standard);
    }
    enableOwnValues(!standard);
    const int type = weldTypeInForce();
    // The type serves as the page index, arc 0 and laser 1. Other values keep the current page.
    if (type == ARC_WELDING || type == LASER_WELDING)
        m_ui->stk_spot_welder_type->setCurrentIndex(type);
}

void SpotProgramNodeView::updateInterfaceParameters()
{
    fields().numbers.refill();
}

void SpotProgramNodeView::showTab(int index)
{
    m_ui->stk_function->setCurrentIndex(index);
    // Both buttons are blocked because the group is exclusive: checking one unchecks the other, so
    // both change state. Restoring a tab must not look like a user's choice.
    const QSignalBlocker params(m_ui->pbn_params);
    const QSignalBlocker point(m_ui->pbn_moveL);
    (index == 1 ? m_ui->pbn_params : m_ui->pbn_moveL)->setChecked(true);
}

void SpotProgramNodeView::enableOwnValues(bool own)
{
    // Both pages are switched, whichever is visible, so the hidden one is already right if the
    // welding type changes.
    m_ui->wd_artsen350->setEnabled(own);
    m_ui->wd_laser->setEnabled(own);
}

void SpotProgramNodeView::slotUpdateStackedWidgetSelect(const int& id)
{
    auto* node = contribution();
    if (!node)
        return;
    // Kept in the node so that openView can return to this tab. The clicked button has already
    // checked itself, so only the page is left to change.
    node->setPushButtonStackedWidgetSelect(id);
    m_ui->stk_function->setCurrentIndex(id);
}

// The string is the key of the field's row and must equal the widget's name. The row then picks
// the setter, here setSpotCurrent with ARC_WELDING.
void SpotProgramNodeView::on_le_artsen_spot_current_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_artsen_spot_current"), text);
}

void SpotProgramNodeView::on_le_artsen_spot_voltage_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_artsen_spot_voltage"), text);
}

void SpotProgramNodeView::on_le_artsen_spot_time_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_artsen_spot_time"), text);
}

void SpotProgramNodeView::on_le_laser_peak_power_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_laser_peak_power"), text);
}

void SpotProgramNodeView::on_le_laser_scanning_frequency_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_laser_scanning_frequency"), text);
}

// Ends in the same setSpotTime as the arc time field, but with LASER_WELDING from its row.
void SpotProgramNodeView::on_le_laser_spot_time_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_laser_spot_time"), text);
}

void SpotProgramNodeView::on_chk_spot_standard_param_clicked(bool checked)
{
    auto* node = contribution();
    if (!node)
        return;
    // A view setting of the screen, not an edit of the program: no undo step.
    node->chkSpotStandardParamClicked = checked;
    enableOwnValues(!checked);
    // Runs after the flag is stored, because the getters ask the node which values apply.
    // Refilling earlier would show the previous set.
    updateInterfaceParameters();
}

void SpotProgramNodeView::on_pbn_add_spot_clicked()
{
    if (auto* node = contribution())
        node->addSpotProgramNode();
}

void SpotProgramNodeView::on_pbn_add_new_node_clicked()
{
    if (auto* node = contribution())
        node->addTransitionProgramNode();
}
