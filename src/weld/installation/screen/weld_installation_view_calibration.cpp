// Installation screen: welding-machine selector, the calibration page of the
// user-defined machines, and the static range-matching chart.

#include <QDebug>
#include <QEventLoop>
#include <QFrame>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "foundation/double_range_validator.h"
#include "foundation/shown_text.h"
#include "foundation/weld_log.h"
#include "installation/screen/weld_installation_node_view.h"
#include "installation/weld_installation_node.h"
#include "widgets/message_box.h"

#include "ui_weld_installation_node_view.h"

namespace {

constexpr int maxProposedMachines = 99;
// Marks the calibration list's entry tr("Nil"), which stands for no machine
// (a machine may well be called "Nil").
constexpr int kNoMachineRole = Qt::UserRole + 1;

bool storesNothing(const std::vector<std::string>& names)
{
    return names.empty() || names.front().empty();
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

void addNoMachineEntry(QComboBox* machines)
{
    machines->addItem(WeldInstallationNodeView::tr("Nil"));
    machines->setItemData(machines->count() - 1, true, kNoMachineRole);
}

std::vector<double> valuesLabelled(const std::vector<std::pair<std::string, std::string>>& record, const char* label)
{
    std::vector<double> values;
    for (const auto& [key, value] : record) {
        if (key == label)
            values.push_back(QString::fromStdString(value).toDouble());
    }
    return values;
}

QtCharts::QValueAxis* rangeAxis(double max, const QString& title, int labelAngle)
{
    auto* axis = new QtCharts::QValueAxis;
    axis->setRange(0, max);
    axis->setTitleText(title);
    axis->setLabelsAngle(labelAngle);
    axis->setLinePen(QPen(QColor(QStringLiteral("#999999")), 2));
    axis->setGridLinePen(QPen(QColor(QStringLiteral("#cedae0")), 1));
    axis->setTickCount(8);
    axis->setLabelFormat(QStringLiteral("%d"));
    QFont labelFont = axis->labelsFont();
    labelFont.setPixelSize(12);
    axis->setLabelsFont(labelFont);
    QFont titleFont = axis->titleFont();
    titleFont.setPixelSize(12);
    titleFont.setWordSpacing(4);
    axis->setTitleFont(titleFont);
    return axis;
}

QtCharts::QLineSeries* rangeLine(QPointF from, QPointF to, const char* colour, const QString& name)
{
    auto* series = new QtCharts::QLineSeries;
    series->append(from);
    series->append(to);
    series->setPen(QPen(QColor(QString::fromLatin1(colour)), 3));
    series->setName(name);
    return series;
}

// The line that names a curve whose stored record cannot be read, and what
// to do about it. A name that holds "/" spoils the records of both its
// curves alike: renaming the machine mends them.
QString unreadableCurveLine(const CalibratedMachines::CurveFault& fault, const QString& curve)
{
    if (fault.machine.find('/') != std::string::npos)
        return WeldInstallationNodeView::tr("The welding machine \"%1\" cannot be used: %2. Rename or delete the "
                                            "machine.")
            .arg(ShownText::qText(fault.machine), QString::fromStdString(fault.unreadable));
    return WeldInstallationNodeView::tr(
        "%1 cannot be read: %2. It converts no set-point. Revise or delete the machine.")
        .arg(curve, QString::fromStdString(fault.unreadable));
}

} // namespace

std::vector<std::string> WeldInstallationNodeView::storedWeldingMachineNames() const
{
    return m_node ? std::vector<std::string>(m_node->allWeldingMachineNames) : std::vector<std::string>{};
}

std::vector<std::string> WeldInstallationNodeView::listedWeldingMachineNames() const
{
    std::vector<std::string> names = storedWeldingMachineNames();
    if (storesNothing(names))
        names = {std::string()};
    for (const std::string& added : m_unsavedMachines.added())
        names.push_back(added);
    return names;
}

std::string WeldInstallationNodeView::listedMachine() const
{
    const QComboBox* machines = m_ui->cmb_list_of_arc_welding_machines;
    if (machines->currentIndex() < 0 || machines->currentData(kNoMachineRole).toBool())
        return std::string();
    return machines->currentText().toStdString();
}

void WeldInstallationNodeView::refreshWeldingMachineList()
{
    const QSignalBlocker blocker(m_ui->cmb_weld_machine_type);
    QStringList types{tr("Atsen 350"), tr("OTC CPVE 500"), tr("OTC DM 350"), tr("AOTAI"), tr("Ehave2")};
    QComboBox* machines = m_ui->cmb_list_of_arc_welding_machines;
    machines->clear();
    const std::vector<std::string> names = storedWeldingMachineNames();
    if (storesNothing(names))
        addNoMachineEntry(machines);
    for (const std::string& name : names) {
        if (name.empty())
            continue;
        types << QString::fromStdString(name);
        machines->addItem(QString::fromStdString(name));
    }
    // Machines added and not yet saved stay listed with what was typed for
    // them; the selector offers only what is stored.
    for (const std::string& added : m_unsavedMachines.added())
        machines->addItem(QString::fromStdString(added));
    const bool arc = m_node && int(m_node->weldTypeIndex) == 0;
    if (arc) {
        m_ui->cmb_weld_machine_type->clear();
        m_ui->cmb_weld_machine_type->addItems(types);
        // By place, not by text: a file of an earlier version may hold a
        // calibrated machine under a built-in machine's name.
        m_ui->cmb_weld_machine_type->setCurrentIndex(m_node->selectedMachinePlace());
    } else if (m_node) {
        const QString selected = QString::fromStdString(m_node->selectWeldingMachineName);
        m_ui->cmb_weld_machine_type->setCurrentIndex(m_ui->cmb_weld_machine_type->findText(selected));
    }
    showCurvesThatCannotConvert();
}

void WeldInstallationNodeView::showCurvesThatCannotConvert()
{
    QStringList lines;
    for (const std::string& name : storedWeldingMachineNames()) {
        const std::optional<std::string> builtIn = WeldInstallationNode::builtInMachineReadAs(name);
        if (!builtIn)
            continue;
        if (*builtIn == name)
            lines << tr("The welding machine \"%1\" bears the name of a built-in machine, so Weld Machine Type lists "
                        "two machines of that name. Rename the machine.")
                         .arg(ShownText::qText(name));
        else
            lines << tr("The welding machine \"%1\" differs from \"%2\", the name of a built-in welding machine, "
                        "only in case or spaces, so Weld Machine Type lists two machines a user takes for one. "
                        "Rename the machine.")
                         .arg(ShownText::qText(name), QString::fromStdString(*builtIn));
    }
    for (const CalibratedMachines::CurveFault& fault :
        m_node ? m_node->calibrationCurveFaults() : std::vector<CalibratedMachines::CurveFault>{}) {
        const bool voltage = fault.quantity == CalibratedMachines::Quantity::Voltage;
        const QString curve = (voltage ? tr("The voltage curve of \"%1\"") : tr("The current curve of \"%1\""))
                                  .arg(ShownText::qText(fault.machine));
        if (!fault.unreadable.empty()) {
            lines << unreadableCurveLine(fault, curve);
            continue;
        }
        if (!fault.stretch) {
            lines << tr("%1 has fewer than two points: it converts no set-point. Revise or delete the machine.")
                         .arg(curve);
            continue;
        }
        const QString unit = voltage ? QStringLiteral("V") : QStringLiteral("A");
        lines << tr("%1 does not rise from point %2 to point %3 (%4 %6 to %5 %6): a set-point there cannot be "
                    "converted. Revise or delete the machine.")
                     .arg(curve)
                     .arg(fault.stretch->fromPoint)
                     .arg(fault.stretch->fromPoint + 1)
                     .arg(fault.stretch->fromValue)
                     .arg(fault.stretch->toValue)
                     .arg(unit);
    }
    QLabel* label = m_ui->lbl_calibration_faults;
    label->setText(lines.join(QLatin1Char('\n')));
    label->setVisible(!lines.isEmpty());
}

void WeldInstallationNodeView::refreshWeldingMachineList(const std::vector<std::string>& names)
{
    QComboBox* machines = m_ui->cmb_list_of_arc_welding_machines;
    const QSignalBlocker blocker(machines);
    machines->clear();
    if (storesNothing(names))
        addNoMachineEntry(machines);
    for (const std::string& name : names) {
        if (!name.empty())
            machines->addItem(QString::fromStdString(name));
    }
}

void WeldInstallationNodeView::updateWeldingMachinetType()
{
    if (!m_node)
        return;
    const QSignalBlocker blocker(m_ui->cmb_weld_machine_type);
    m_ui->cmb_weld_machine_type->clear();
    if (int(m_node->weldTypeIndex) != 0) {
        m_ui->cmb_weld_machine_type->addItem(tr("Bwt 1000"));
        return;
    }
    // It selects the machine that converts, as after Save and Delete.
    refreshWeldingMachineList();
}

void WeldInstallationNodeView::followSelectedWeldingMachine()
{
    if (!m_node)
        return;
    const short type = m_node->weldingMachineType;
    // The built-in machines keep their places; their conversions are their own.
    if (type >= 0 && type < CalibratedMachines::kFirstSelectorPlace)
        return;
    // The calibrated machine of the name, never the built-in one that a
    // file of an earlier version may hold under the same name.
    const std::string selected = m_node->selectWeldingMachineName;
    const int place = m_node->calibratedMachinePlace(selected);
    // Without a name the key is all there is (a file that stores it alone),
    // and a name the installation held no machine of before either (the key
    // at none) names no machine that went: nothing moved, so what is stored
    // and the welder weld_agent drives stay as they are.
    if (selected.empty() || (place < 0 && type < 0))
        return;
    QComboBox* selector = m_ui->cmb_weld_machine_type;
    if (int(m_node->weldTypeIndex) == 0) {
        const QSignalBlocker blocker(selector);
        selector->setCurrentIndex(place);
    }
    if (place != type)
        on_cmb_weld_machine_type_currentIndexChanged(place);
    // A machine that is gone is selected no more: no conversion may use its
    // curve under the name of a machine the selector does not show.
    if (place < 0)
        on_cmb_weld_machine_type_currentTextChanged(QString());
}

void WeldInstallationNodeView::on_cmb_weld_machine_type_currentIndexChanged(int index)
{
    if (m_node)
        m_node->weldingMachineType = short(index);
    updateErrClear();
    updateWorkingMode();
}

void WeldInstallationNodeView::on_cmb_weld_machine_type_currentTextChanged(const QString& text)
{
    if (m_node)
        m_node->updateEquipmentName(text.toStdString());
    followWelderSelection();
}

void WeldInstallationNodeView::on_cmb_list_of_arc_welding_machines_currentTextChanged(const QString& text)
{
    if (!m_node)
        return;
    m_node->analyzingVoltageCurrentInformation(text.toStdString());
    updateCurrentAndVoltageTable();
}

QString WeldInstallationNodeView::getWeldingMachineype() const
{
    const std::vector<std::string> names = listedWeldingMachineNames();
    for (int number = 1; number <= maxProposedMachines; ++number) {
        const QString proposal = tr("Type_%1").arg(number);
        if (!contains(names, proposal.toStdString()))
            return proposal;
    }
    return QString();
}

void WeldInstallationNodeView::disabledVoltageAndCurrentConfigurationArea(bool enabled)
{
    m_ui->frm_vol_config->setEnabled(enabled);
}

// ------------------------------------------------------------------ tables

void WeldInstallationNodeView::initializeVoltageTable()
{
    QTableWidget* table = m_ui->tbw_voltage_fitting;
    table->setShowGrid(false);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({tr("Simulated voltage"), tr("True voltage")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setMinimumSectionSize(150);
}

void WeldInstallationNodeView::initializeCurrentTable()
{
    QTableWidget* table = m_ui->tbw_current_fitting;
    table->setShowGrid(false);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({tr("Simulated Voltage"), tr("Actual Current")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setMinimumSectionSize(150);
}

void WeldInstallationNodeView::initializeWeldingProcessMatchingTable()
{
    fillCalibrationTables(UnsavedMachines::blankPoints());
}

void WeldInstallationNodeView::fillCalibrationTables(const CalibrationPoints& points)
{
    // Every row is made before its cells are set: a cell set on a row the
    // table does not have is taken by nobody.
    const auto fill = [this](QTableWidget* table, const std::vector<double>& simulated, const std::vector<double>& real,
                          const QString& simulatedName, const QString& realName, double realMaximum) {
        const int rows = int(std::min(simulated.size(), real.size()));
        table->setRowCount(0);
        table->setRowCount(rows);
        for (int row = 0; row < rows; ++row) {
            // The first simulated value is always 0: the machine's lowest output.
            addCalibrationCell(table, simulatedName, row, 0, row == 0 ? 0.0 : simulated[row], 0, row == 0 ? 0 : 10);
            addCalibrationCell(table, realName, row, 1, real[row], 0, realMaximum);
        }
    };
    fill(m_ui->tbw_voltage_fitting, points.simulatedVoltage, points.trueVoltage, QStringLiteral("Simulated voltage"),
        QStringLiteral("Actual voltage"), 100);
    fill(m_ui->tbw_current_fitting, points.simulatedCurrent, points.realCurrent, QStringLiteral("Simulated Current"),
        QStringLiteral("Actual Current"), 1000);
}

void WeldInstallationNodeView::addCalibrationCell(
    QTableWidget* table, const QString& objectName, int row, int column, double value, double min, double max)
{
    table->setItem(row, column, new QTableWidgetItem);
    auto* frame = new QFrame;
    frame->setFixedSize(150, 30);
    auto* layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setAlignment(Qt::AlignCenter);
    field->setText(QString::number(value, 'g', 6));
    layout->addStretch();
    layout->addWidget(field);
    layout->addStretch();
    table->setCellWidget(row, column, frame);
    if (m_keyboards) {
        m_keyboards->registerPositiveDoubleKeyboard(
            field, [field]() { return field->text().toStdString(); },
            std::make_shared<tesk::velk_scope::DoubleRangeValidator>([min, max]() { return std::make_pair(min, max); }),
            [field](std::string text) { field->setText(QString::fromStdString(text)); });
    }
}

void WeldInstallationNodeView::voltageTableAddRows(
    const QString& objectName, int row, int column, double value, double min, double max)
{
    addCalibrationCell(m_ui->tbw_voltage_fitting, objectName, row, column, value, min, max);
}

void WeldInstallationNodeView::addRowsToAmmeter(
    const QString& objectName, int row, int column, double value, double min, double max)
{
    addCalibrationCell(m_ui->tbw_current_fitting, objectName, row, column, value, min, max);
}

std::optional<WeldInstallationNodeView::CalibrationPoints> WeldInstallationNodeView::storedCalibrationPoints(
    const std::string& name)
{
    if (!m_node || storesNothing(storedWeldingMachineNames()))
        return std::nullopt;
    const QString machine = QString::fromStdString(name);
    const auto voltageRecord = m_node->obtainVoltageTableInformation(machine);
    const auto currentRecord = m_node->obtainCurrentTableInformation(machine);
    CalibrationPoints points{valuesLabelled(voltageRecord, "simulated_voltage"),
        valuesLabelled(voltageRecord, "true_voltage"), valuesLabelled(currentRecord, "simulated_current"),
        valuesLabelled(currentRecord, "real_current")};
    if (points.simulatedVoltage.empty() || points.trueVoltage.empty() || points.simulatedCurrent.empty()
        || points.realCurrent.empty())
        return std::nullopt;
    return points;
}

void WeldInstallationNodeView::updateCurrentAndVoltageTable()
{
    showMachinePoints(listedMachine());
}

void WeldInstallationNodeView::showMachinePoints(const std::string& name)
{
    keepTypedPoints();
    m_shownMachine = name;
    // Only a machine added or revised takes what is typed; any other shows
    // what is stored, and a machine without stored tables (or "Nil") shows
    // none, rather than the points of the machine shown before, which
    // Revise would take for its own.
    const std::optional<CalibrationPoints> typed = m_unsavedMachines.pointsOf(name);
    disabledVoltageAndCurrentConfigurationArea(typed.has_value());
    fillCalibrationTables(typed ? *typed : storedCalibrationPoints(name).value_or(UnsavedMachines::blankPoints()));
}

void WeldInstallationNodeView::keepTypedPoints()
{
    if (m_unsavedMachines.holds(m_shownMachine))
        m_unsavedMachines.keep(m_shownMachine, readCalibrationTables());
}

void WeldInstallationNodeView::on_pbn_voltage_curve_fitting_add_clicked()
{
    QTableWidget* table = m_ui->tbw_voltage_fitting;
    const int row = table->rowCount();
    table->insertRow(row);
    voltageTableAddRows(QStringLiteral("Simulated voltage"), row, 0, 0, 0, 10);
    voltageTableAddRows(QStringLiteral("Actual voltage"), row, 1, 0, 0, 100);
    qCDebug(weldLog) << "voltage table row" << row;
}

void WeldInstallationNodeView::on_pbn_current_fitting_add_clicked()
{
    QTableWidget* table = m_ui->tbw_current_fitting;
    const int row = table->rowCount();
    table->insertRow(row);
    addRowsToAmmeter(QStringLiteral("Simulated Current"), row, 0, 0, 0, 10);
    addRowsToAmmeter(QStringLiteral("Actual Current"), row, 1, 0, 0, 1000);
}

void WeldInstallationNodeView::on_pbn_voltage_curve_fitting_delete_clicked()
{
    const int row = m_ui->tbw_voltage_fitting->currentRow();
    if (row > 1)
        m_ui->tbw_voltage_fitting->removeRow(row);
}

void WeldInstallationNodeView::on_pbn_current_fitting_delete_clicked()
{
    const int row = m_ui->tbw_current_fitting->currentRow();
    if (row > 1)
        m_ui->tbw_current_fitting->removeRow(row);
}

// ---------------------------------------------------------------- machines

void WeldInstallationNodeView::on_pbn_curve_adaptation_add_clicked()
{
    keepTypedPoints();
    // One machine is added at a time: Add again shows the one that waits,
    // with what was typed for it.
    const std::vector<std::string> waiting = m_unsavedMachines.added();
    const QString proposal = waiting.empty() ? getWeldingMachineype() : QString::fromStdString(waiting.front());
    if (waiting.empty())
        m_unsavedMachines.open(proposal.toStdString(), UnsavedMachines::Kind::Added, UnsavedMachines::blankPoints());
    m_pendingMachineNames = listedWeldingMachineNames();
    refreshWeldingMachineList(m_pendingMachineNames);
    {
        const QSignalBlocker blocker(m_ui->cmb_list_of_arc_welding_machines);
        m_ui->cmb_list_of_arc_welding_machines->setCurrentText(proposal);
    }
    showMachinePoints(proposal.toStdString());
}

void WeldInstallationNodeView::on_pbn_revise_clicked()
{
    const std::string shown = listedMachine();
    // "Nil" is no machine, and one added or revised already takes what is typed.
    if (!contains(storedWeldingMachineNames(), shown) || m_unsavedMachines.holds(shown))
        return;
    keepTypedPoints();
    m_shownMachine = shown;
    m_unsavedMachines.open(shown, UnsavedMachines::Kind::Revised, readCalibrationTables());
    disabledVoltageAndCurrentConfigurationArea(true);
}

void WeldInstallationNodeView::on_pbn_curve_adaptation_save_clicked()
{
    if (!m_node)
        return;
    keepTypedPoints();
    // The machine shown, when it was added or revised; else the one machine
    // that waits for Save, whichever the list shows meanwhile.
    const std::vector<std::string> waiting = m_unsavedMachines.names();
    std::string name;
    if (m_unsavedMachines.holds(m_shownMachine)) {
        name = m_shownMachine;
    } else if (waiting.size() == 1) {
        name = waiting.front();
    } else if (waiting.size() > 1) {
        QStringList names;
        for (const std::string& each : waiting)
            names << QStringLiteral("\"%1\"").arg(ShownText::qText(each));
        MessageBox::information(this, tr("Information"),
            tr("The welding machines %1 wait for Save: pick the one to save in the list.").arg(names.join(", ")));
        return;
    } else {
        // Nothing added or revised: the name added last is taken by now.
        const std::string last = m_pendingMachineNames.empty() ? std::string() : m_pendingMachineNames.back();
        if (last.empty() || !contains(storedWeldingMachineNames(), last))
            MessageBox::information(this, tr("Information"), tr("Please enter the name of the welding machine"));
        else
            MessageBox::information(this, tr("Information"), tr("Name is duplicate, pleasere-enter"));
        return;
    }
    if (name.empty()) {
        MessageBox::information(this, tr("Information"), tr("Please enter the name of the welding machine"));
        return;
    }
    // Refused before anything is deleted or written, so a revised machine
    // keeps its old curve when the new points cannot be used.
    const CalibrationPoints points = *m_unsavedMachines.pointsOf(name);
    const QString problem = WeldInstallationNode::calibrationProblem(QString::fromStdString(name),
        points.simulatedVoltage, points.trueVoltage, points.simulatedCurrent, points.realCurrent);
    if (!problem.isEmpty()) {
        MessageBox::information(this, tr("Information"), problem);
        return;
    }
    if (m_unsavedMachines.kindOf(name) == UnsavedMachines::Kind::Revised)
        m_node->deleteWeldingMachine(name);
    std::vector<std::string> names = storedWeldingMachineNames();
    if (storesNothing(names))
        names.clear();
    if (contains(names, name)) {
        MessageBox::information(this, tr("Information"), tr("Name is duplicate, pleasere-enter"));
        return;
    }
    names.push_back(name);
    m_node->allWeldingMachineNames = names;
    m_node->saveVoltageAndCurrentConversionFormula(QString::fromStdString(name), points.simulatedVoltage,
        points.trueVoltage, points.simulatedCurrent, points.realCurrent);
    m_unsavedMachines.close(name);

    refreshWeldingMachineList();
    followSelectedWeldingMachine();
    m_ui->cmb_list_of_arc_welding_machines->setCurrentText(QString::fromStdString(name));
    updateCurrentAndVoltageTable();
    MessageBox::information(this, tr("Information"), tr("Data saved successfully"));
}

WeldInstallationNodeView::CalibrationPoints WeldInstallationNodeView::readCalibrationTables() const
{
    const auto readTable = [](const QTableWidget* table, std::vector<double>& simulated, std::vector<double>& real) {
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                QWidget* cell = table->cellWidget(row, column);
                const auto* field = cell ? cell->findChild<QLineEdit*>() : nullptr;
                const double value = field ? field->text().toDouble() : 0.0;
                (column == 0 ? simulated : real).push_back(value);
            }
        }
    };
    CalibrationPoints points;
    readTable(m_ui->tbw_voltage_fitting, points.simulatedVoltage, points.trueVoltage);
    readTable(m_ui->tbw_current_fitting, points.simulatedCurrent, points.realCurrent);
    return points;
}

bool WeldInstallationNodeView::confirmWeldingMachineDeletion(const std::string& name)
{
    // The box is the screen's child, so it goes if the host closes the screen
    // while the user still decides; the guard tells the caller not to go on.
    QPointer<WeldInstallationNodeView> alive(this);
    QPointer<MessageBox> box = new MessageBox(this);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(tr("Tips"));
    box->setText(tr("Are you sure you want to delete the welding machine \"%1\"?").arg(ShownText::qText(name)));
    QAbstractButton* ok = box->addButton(tr("Ok"), QMessageBox::YesRole);
    box->addButton(tr("Cancel"), QMessageBox::NoRole);

    QEventLoop loop;
    connect(box.data(), &QDialog::finished, &loop, &QEventLoop::quit);
    connect(box.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    box->open();
    loop.exec(QEventLoop::DialogExec);

    if (!alive || !box)
        return false;
    const bool confirmed = box->clickedButton() == ok;
    box->deleteLater();
    return confirmed;
}

void WeldInstallationNodeView::on_pbn_curve_adaptation_delete_clicked()
{
    // "Nil" stands for no machine: there is nothing to delete.
    const std::string deleted = listedMachine();
    if (!m_node || deleted.empty() || !confirmWeldingMachineDeletion(deleted))
        return;
    // A machine added and not saved goes with what was typed for it.
    m_unsavedMachines.close(deleted);
    m_node->deleteWeldingMachine(deleted);
    // A later rename rebuilds the list from the pending names, which must not
    // bring the deleted machine back.
    m_pendingMachineNames.erase(
        std::remove(m_pendingMachineNames.begin(), m_pendingMachineNames.end(), deleted), m_pendingMachineNames.end());
    refreshWeldingMachineList();
    followSelectedWeldingMachine();
    m_ui->cmb_list_of_arc_welding_machines->setCurrentIndex(0);
    m_node->analyzingVoltageCurrentInformation(m_ui->cmb_list_of_arc_welding_machines->currentText().toStdString());
    updateCurrentAndVoltageTable();
}

void WeldInstallationNodeView::on_pbn_curve_adaptation_clicked()
{
    m_ui->stk_peripheral->setCurrentWidget(m_ui->wd_option_config);
    if (m_node)
        m_node->peripheralType = short(0);
}

void WeldInstallationNodeView::renameSelectedWeldingMachine(const std::string& newName)
{
    const std::string oldName = listedMachine();
    if (!m_node || oldName.empty() || oldName == newName)
        return;
    const std::vector<std::string> stored = storedWeldingMachineNames();
    if (newName.empty()) {
        MessageBox::information(this, tr("Information"), tr("Please enter the name of the welding machine"));
        return;
    }
    // The machine selector would list two machines of that name, or two a
    // user takes for one.
    if (const std::optional<std::string> builtIn = WeldInstallationNode::builtInMachineReadAs(newName)) {
        const QString typed = QString::fromStdString(newName);
        MessageBox::information(this, tr("Information"),
            *builtIn == newName
                ? tr("\"%1\" is the name of a built-in welding machine under Weld Machine Type: enter another name.")
                      .arg(typed)
                : tr("\"%1\" differs from \"%2\", the name of a built-in welding machine under Weld Machine Type, "
                     "only in case or spaces: enter another name.")
                      .arg(typed, QString::fromStdString(*builtIn)));
        return;
    }
    if (contains(stored, newName) || contains(m_pendingMachineNames, newName) || m_unsavedMachines.holds(newName)) {
        MessageBox::information(this, tr("Information"), tr("Name is duplicate, pleasere-enter"));
        return;
    }
    // The stored records separate their fields with these two characters.
    if (newName.find_first_of(":/") != std::string::npos) {
        MessageBox::information(this, tr("Information"), tr("The name must not contain ':' or '/'"));
        return;
    }

    // What is typed stays with the machine under its new name.
    keepTypedPoints();
    m_unsavedMachines.rename(oldName, newName);
    if (m_shownMachine == oldName)
        m_shownMachine = newName;
    m_pendingMachineNames = m_node->rename(oldName, newName, m_pendingMachineNames);
    // The list shows the same machine under its new name: its selection
    // slot, which refills both tables, need not run.
    const QSignalBlocker sameMachine(m_ui->cmb_list_of_arc_welding_machines);
    // A stored machine is renamed where it is stored, so its calibration
    // stays whether or not the user saves afterwards.
    if (contains(stored, oldName)) {
        m_node->renameWeldingMachine(oldName, newName);
        refreshWeldingMachineList();
        followSelectedWeldingMachine();
    }
    refreshWeldingMachineList(listedWeldingMachineNames());
    m_ui->cmb_list_of_arc_welding_machines->setCurrentText(QString::fromStdString(newName));
}

// ------------------------------------------------------------------- chart

void WeldInstallationNodeView::updateRangeCurve()
{
    auto* chart = new QtCharts::QChart;
    auto* xAxis = rangeAxis(10, QStringLiteral("机器人模拟量范围"), 45);
    auto* yAxis = rangeAxis(350, QStringLiteral("焊机电源范围"), 10);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (auto* series : {rangeLine({0, 0}, {10, 350}, "#ff7400", QStringLiteral("电流匹配曲线")),
             rangeLine({0, 1.4}, {10, 50}, "#2dff00", QStringLiteral("电压匹配曲线"))}) {
        chart->addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setBackgroundBrush(QBrush(QColor(QStringLiteral("#e8e8e8")), Qt::SolidPattern));
    // The view hands the chart it replaces back to its caller: here the
    // empty one it was built with.
    QtCharts::QChart* replaced = m_ui->grp_chartView->chart();
    m_ui->grp_chartView->setChart(chart);
    delete replaced;
}
