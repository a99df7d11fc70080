// Installation screen: the peripheral table, the force-sensor calibration and
// the payload list.

#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <velk_scope/user_interaction.h>

#include "foundation/weld_log.h"
#include "installation/weld_installation_node.h"
#include "installation/screen/weld_installation_node_view.h"
#include "program_common/node_screen_link.h"

#include "ui_weld_installation_node_view.h"

namespace {

// Builds the peripheral table and carries clicks in it through to the node, then runs the
// force-sensor calibration and the payload list. A click in a table cell is traced back to its row
// through the sending widget, and the row decides which node settings and which configuration page
// it touches. Switching force control on enables the calibration and payload controls. Calibration
// then runs in a fixed order: each point is moved to, read and kept in the view, and the set
// button hands the kept points to the node. The results reach the node through the text fields
// that show them.
enum PeripheralRow { ForceControlRow = 0, IoButtonRow = 1, CurveAdaptationRow = 2 };

// The table has six rows but only three names, so rows 3 to 5 stay without cell widgets. Code that
// walks the rows has to expect empty cells.
constexpr int peripheralRows = 6;

const char* const checkBoxStyle = "QCheckBox::indicator{width: 25px;height: 25px;}";
const char* const configurationButtonStyle
    = "QPushButton{border-radius: 8px; border:2px solid #FF8100;background-color: #FFFFFF; padding:0px 0px; "
      "font-size:15px; color: #FF8100; line-height: 22px;}QPushButton::pressed{border-color: #C86500; color: "
      "#C86500;}QPushButton::disabled{border-color: #FFC182;color: #FFC182;}";

// The taught and pending styles differ only in the icon, which is how the operator tells a
// recorded point from an open one. The text is aligned right because the icon is drawn at the
// left.
const char* const pointTaughtStyle
    = "QPushButton{background-image: url(:/icons/confirm_normal.png);background-origin: content;background-position: "
      "left;background-repeat: no-repeat;text-align: right;border-radius: 8px; border: 2px solid "
      "#FF8100;background-color: #FFFFFF; padding:2px 10px; font-size:16px;color: #FF8100; line-height: 22px;}";
const char* const pointPendingStyle
    = "QPushButton{background-image: url(:/icons/error_normal.png);background-origin: content;background-position: "
      "left;background-repeat: no-repeat;text-align: right;border-radius: 8px; border: 2px solid "
      "#FF8100;background-color: #FFFFFF; padding:2px 10px; font-size:16px;color: #FF8100; line-height: 22px;}";
// Same icon as a pending point, but with grey border and text to match the disabled buttons.
const char* const forceControlOffStyle
    = "QPushButton{background-image: url(:/icons/error_normal.png);background-origin: content;background-position: "
      "left;background-repeat: no-repeat;text-align: right;border-radius: 8px; border: 2px solid "
      "#9C9B9B;background-color: #FFFFFF; padding:2px 10px; font-size:16px;color: #9C9B9B; line-height: 22px;}";

// Finds the row by asking each cell's frame whether the widget lies inside it, since a checkbox or
// button does not know its own row. Cells without a widget are skipped, and -1 means that no row
// holds it.
int rowHolding(const QTableWidget* table, int column, const QWidget* widget)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QWidget* cell = table->cellWidget(row, column);
        if (cell && cell->isAncestorOf(widget))
            return row;
    }
    return -1;
}

// The frame is returned without a parent. The caller must pass it on to setCellWidget, which gives
// it to the table; the layout already belongs to the frame.
QFrame* rowFrame(int spacing, int margin)
{
    auto* frame = new QFrame;
    auto* layout = new QHBoxLayout(frame);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
    return frame;
}

} // namespace

void WeldInstallationNodeView::initializePeripheralInterface()
{
    QTableWidget* table = m_ui->tbw_peripheral;
    // Silences the table's own signals until the function returns, so filling it looks like no
    // edit to listeners.
    const QSignalBlocker blocker(table);
    table->setRowCount(peripheralRows);
    table->setColumnCount(3);
    table->setHorizontalHeaderLabels({tr("Peripheral Name"), tr("Status"), tr("Configuration")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The names are read whole; the other columns share what is left.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setMinimumSectionSize(60);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_peripheralStatus.clear();
    m_peripheralNames = QStringList{tr("Force Control"), tr("Io Button"), tr("Welding Curve Adaptation")};
    for (int row = 0; row < m_peripheralNames.size(); ++row) {
        const QString& name = m_peripheralNames.at(row);
        // Each row starts as off here, even when the torch-button box is ticked below. The first
        // click still works out right because onUpdatePeripheralStatus also looks at isIOMethod.
        m_peripheralStatus.insert(name, false);

        QFrame* nameCell = rowFrame(5, 5);
        // The cast holds because rowFrame gives every frame a QHBoxLayout.
        auto* nameLayout = static_cast<QHBoxLayout*>(nameCell->layout());
        nameLayout->addSpacing(10);
        nameLayout->addWidget(new QLabel(name));
        nameLayout->addSpacing(10);
        table->setCellWidget(row, 0, nameCell);

        QFrame* statusCell = rowFrame(1, 1);
        auto* statusLayout = static_cast<QHBoxLayout*>(statusCell->layout());
        auto* status = new QCheckBox;
        status->setStyleSheet(QString::fromLatin1(checkBoxStyle));
        statusLayout->addStretch();
        statusLayout->addWidget(status);
        statusLayout->addStretch();
        // Only the torch-button row takes its tick from the node; without a node each box starts
        // clear.
        status->setChecked(row == IoButtonRow && m_node && bool(m_node->isIOMethod));
        // The clicked signal comes from the user and not from setChecked, so the slot can correct
        // the box without calling itself again.
        connect(status, &QCheckBox::clicked, this, &WeldInstallationNodeView::onUpdatePeripheralStatus);
        table->setCellWidget(row, 1, statusCell);

        QFrame* configCell = rowFrame(5, 5);
        auto* configLayout = static_cast<QHBoxLayout*>(configCell->layout());
        configLayout->addSpacing(35);
        auto* configure = new QPushButton(tr("Configuration"));
        // The style has to be set before the size is taken, because its 15px font counts in the
        // size hint. The larger value wins in each direction: a hint of 130 x 18 gives 130 x 20.
        configure->setStyleSheet(QString::fromLatin1(configurationButtonStyle));
        // At least 100 x 20, and as large as its text in the screen's font needs.
        configure->setFixedSize(configure->sizeHint().expandedTo(QSize(100, 20)));
        configLayout->addWidget(configure);
        connect(configure, &QPushButton::clicked, this, &WeldInstallationNodeView::onUpdatePeripheralConfiguration);
        table->setCellWidget(row, 2, configCell);
    }
}

void WeldInstallationNodeView::onUpdatePeripheralStatus()
{
    // The sender is known only while a signal is being delivered, so a direct call of this slot
    // ends here.
    auto* status = qobject_cast<QCheckBox*>(sender());
    if (!status) {
        qCDebug(weldLog) << "-1";
        return;
    }
    const int row = rowHolding(m_ui->tbw_peripheral, 1, status);
    if (row < 0 || row >= m_peripheralNames.size() || !m_node)
        return;
    const QString& name = m_peripheralNames.at(row);
    // While the torch buttons teach, no other peripheral may be switched on.
    const bool switchOn = !m_peripheralStatus.value(name) && !bool(m_node->isIOMethod);
    // Worked case: the node starts with isIOMethod true while the kept status is false. A click on
    // the torch-button row gives true && false, so switchOn is false, the tick goes and isIOMethod
    // is cleared. The next click gives true && true and switches it on again.
    m_peripheralStatus[name] = switchOn;
    // The box shows what the row now is: a click refused while the torch
    // buttons teach must not leave a tick on a peripheral that stayed off.
    status->setChecked(switchOn);
    // Switching force control off leaves peripheralType as it was. The curve row has no branch
    // here, so its state lives only in m_peripheralStatus.
    if (row == ForceControlRow) {
        followNewInterfaceForceControl(switchOn);
        if (switchOn)
            m_node->peripheralType = short(2);
    } else if (row == IoButtonRow) {
        m_node->isIOMethod = switchOn;
    }
}

void WeldInstallationNodeView::onUpdatePeripheralConfiguration()
{
    auto* configure = qobject_cast<QPushButton*>(sender());
    if (!configure) {
        qCDebug(weldLog) << "-1";
        return;
    }
    // A result of -1 falls into the default branch below, so page is set whenever the code goes
    // past the switch.
    const int row = rowHolding(m_ui->tbw_peripheral, 2, configure);
    QWidget* page = nullptr;
    short peripheral = 0;
    switch (row) {
    case ForceControlRow:
        page = m_ui->wd_force_config;
        peripheral = 2;
        break;
    case IoButtonRow:
        page = m_ui->wd_button_selection;
        peripheral = 3;
        break;
    case CurveAdaptationRow:
        page = m_ui->wd_weld_curve_adaptation;
        peripheral = 4;
        break;
    default:
        return;
    }
    m_ui->stk_config_type->setCurrentWidget(m_ui->wd_option);
    m_ui->stk_peripheral->setCurrentWidget(page);
    if (m_node)
        m_node->peripheralType = peripheral;
}

// Enables or disables the calibration and payload controls together and tells the node. Switching
// on puts all three point buttons back to pending, whatever they showed before.
void WeldInstallationNodeView::followNewInterfaceForceControl(bool on)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_ui->pbn_calib_waypoint_1, m_ui->pbn_calib_waypoint_2,
             m_ui->pbn_calib_waypoint_3, m_ui->pbn_calib_cancel, m_ui->pbn_default, m_ui->pbn_add, m_ui->pbn_rename,
             m_ui->pbn_delete, m_ui->cmb_payload})
        control->setEnabled(on);
    if (m_node)
        m_node->isActiveForceControl = on;
    setAllCalibrationPointStyles(QString::fromLatin1(on ? pointPendingStyle : forceControlOffStyle));
}

// A point outside 0 to 2 is ignored.
void WeldInstallationNodeView::setCalibrationPointStyle(int point, const QString& style)
{
    QPushButton* buttons[] = {m_ui->pbn_calib_waypoint_1, m_ui->pbn_calib_waypoint_2, m_ui->pbn_calib_waypoint_3};
    if (point >= 0 && point < 3)
        buttons[point]->setStyleSheet(style);
}

void WeldInstallationNodeView::setAllCalibrationPointStyles(const QString& style)
{
    for (int point = 0; point < 3; ++point)
        setCalibrationPointStyle(point, style);
}

void WeldInstallationNodeView::on_pbn_force_break_clicked()
{
    m_ui->stk_peripheral->setCurrentWidget(m_ui->wd_option_config);
    if (m_node)
        m_node->peripheralType = short(0);
}

// Starts the move to one calibration posture and returns before it is finished; the recording
// happens later in the callback. Each check ends the attempt silently and leaves the button's
// style as it was.
void WeldInstallationNodeView::teachCalibrationPoint(int point)
{
    if (!m_node || !m_api)
        return;
    // Reconnects when the controller came up after the installation started.
    if (!m_node->getRobotProxy())
        return;
    // Point 1 first selects the built-in sensor and zeroes its frame and the
    // TCP; a controller that names no robot cannot be prepared.
    if (point == 0 && !m_node->prepareForceSensorCalibration())
        return;
    const auto postures = m_node->getForceCalibProcessJoints();
    // This also covers an empty list of postures. With two postures, points 0 and 1 pass and point
    // 2 stops here.
    if (point >= int(postures.size()))
        return;
    const auto interaction = NodeScreenLink(m_api).interaction();
    if (!interaction)
        return;
    // The host may answer from another thread, or after the screen is gone;
    // the point is recorded on the GUI thread, and only while the screen lives.
    QPointer<WeldInstallationNodeView> alive(this);
    interaction->requestUserToMoveJoint(postures[point].second, [alive, point](bool reached, int) {
        // A move that was cancelled or not completed records nothing, because the forces belong to
        // the posture that was asked for.
        if (!reached || !alive)
            return;
        QMetaObject::invokeMethod(alive.data(), [alive, point]() {
            if (alive)
                alive->recordCalibrationPoint(point);
        });
    });
}

// Reads joints and forces together once the posture is reached. The point indexes the arrays
// unchecked, so callers must keep it within 0 to 2, as the three button slots do.
void WeldInstallationNodeView::recordCalibrationPoint(int point)
{
    std::vector<double> joints;
    std::vector<double> forces;
    // A failed read returns before anything is stored, so an earlier recording of this point and
    // its mark survive.
    if (!m_node || !m_node->readForceSensorPoint(joints, forces))
        return;
    m_calibJoints[point] = joints;
    m_calibForces[point] = forces;
    setCalibrationPointStyle(point, QString::fromLatin1(pointTaughtStyle));
}

void WeldInstallationNodeView::on_pbn_calib_waypoint_1_clicked()
{
    teachCalibrationPoint(0);
}

void WeldInstallationNodeView::on_pbn_calib_waypoint_2_clicked()
{
    teachCalibrationPoint(1);
}

void WeldInstallationNodeView::on_pbn_calib_waypoint_3_clicked()
{
    teachCalibrationPoint(2);
}

void WeldInstallationNodeView::on_pbn_calib_set_clicked()
{
    if (!m_node)
        return;
    // Index i in both lists is the same point, so joints and forces must keep the same order.
    const std::vector<std::vector<double>> joints(std::begin(m_calibJoints), std::end(m_calibJoints));
    const std::vector<std::vector<double>> forces(std::begin(m_calibForces), std::end(m_calibForces));
    double mass = 0.0;
    std::vector<double> centreOfGravity;
    if (!m_node->calibrateForceSensor(joints, forces, mass, centreOfGravity))
        return;
    // Setting the text also runs the textChanged slots, which write the values to the node before
    // force control is opened below. The node therefore gets the six digits shown: 1.2345678 is
    // stored as 1.23457.
    m_ui->le_force_calib_mess_result->setText(QString::number(mass, 'g', 6));
    QLineEdit* centre[]
        = {m_ui->le_force_calib_cx_result, m_ui->le_force_calib_cy_result, m_ui->le_force_calib_cz_result};
    // A shorter result fills only the axes it has.
    for (std::size_t axis = 0; axis < 3 && axis < centreOfGravity.size(); ++axis)
        centre[axis]->setText(QString::number(centreOfGravity[axis], 'g', 6));
    m_node->openForceControl(m_node->getRobotProxy(), true);
}

void WeldInstallationNodeView::on_pbn_calib_cancel_clicked()
{
    // Writing "0" into a field that shows something else also sets the matching node value to 0
    // through its textChanged slot.
    for (QLineEdit* field : {m_ui->le_force_calib_mess_result, m_ui->le_force_calib_cx_result,
             m_ui->le_force_calib_cy_result, m_ui->le_force_calib_cz_result})
        field->setText(QStringLiteral("0"));
    setAllCalibrationPointStyles(QString::fromLatin1(pointPendingStyle));
}

// Runs for typed text and for results set by the program. Text that is no number, including an
// empty field, is stored as 0.
void WeldInstallationNodeView::on_le_force_calib_mess_result_textChanged(const QString& text)
{
    if (m_node)
        m_node->forceCalibResultMass = text.toDouble();
}

void WeldInstallationNodeView::on_le_force_calib_cx_result_textChanged(const QString& text)
{
    if (m_node)
        m_node->forceCalibResultCx = text.toDouble();
}

void WeldInstallationNodeView::on_le_force_calib_cy_result_textChanged(const QString& text)
{
    if (m_node)
        m_node->forceCalibResultCy = text.toDouble();
}

void WeldInstallationNodeView::on_le_force_calib_cz_result_textChanged(const QString& text)
{
    if (m_node)
        m_node->forceCalibResultCz = text.toDouble();
}

// ------------------------------------------------------------------ payloads

void WeldInstallationNodeView::updatePayloadNames(const QStringList& names)
{
    // The node refills the view whether or not its screen was ever built.
    if (!m_ui)
        return;
    // Clearing and refilling would otherwise report selection changes nobody made. Afterwards the
    // first name is selected, or none if the list is empty.
    const QSignalBlocker blocker(m_ui->cmb_payload);
    m_ui->cmb_payload->clear();
    m_ui->cmb_payload->addItems(names);
    // The last payload must stay, so one entry disables deletion and two enable it.
    m_ui->pbn_delete->setEnabled(m_ui->cmb_payload->count() >= 2);
}

void WeldInstallationNodeView::on_pbn_add_clicked()
{
    if (!m_node)
        return;
    m_node->addPayload();
    updatePayloadNames(m_node->getPayloadNames());
    m_ui->cmb_payload->setCurrentIndex(m_ui->cmb_payload->currentIndex() + 1);
}

void WeldInstallationNodeView::on_pbn_delete_clicked()
{
    // The count is tested again here because followNewInterfaceForceControl enables the delete
    // button without looking at the list.
    if (!m_node || m_ui->cmb_payload->count() <= 1)
        return;
    m_node->removePayload(m_ui->cmb_payload->currentText().toStdString());
    // The list is fetched anew from the node, which stays the owner of the names.
    updatePayloadNames(m_node->getPayloadNames());
}

void WeldInstallationNodeView::on_pbn_default_clicked()
{
    if (m_node)
        m_node->setAsDefaultPayload(m_ui->cmb_payload->currentText());
}

void WeldInstallationNodeView::on_cmb_payload_currentIndexChanged(int)
{
    // Choosing a payload only selects it; "Active" applies it.
}

void WeldInstallationNodeView::on_pbn_clear_clicked()
{
    m_ui->tbw_receive->clear();
}
