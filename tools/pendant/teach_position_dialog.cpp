/*
 * Shows a robot snapshot as a table of pose, joint and tool offset rows, and turns clicks on the
 * jog buttons into jogRequested signals; it moves nothing itself. Values stay in metres and
 * radians inside and are converted only when written to the table, so a change of unit redraws
 * from m_shown. The jog frame and unit decide the axis labels and step texts, which
 * fillJogControls rebuilds when either changes.
 */
#include "teach_position_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidgetItem>
#include <algorithm>
#include <cmath>

#include "ui_teach_position_dialog.h"

namespace {
constexpr double kRadToDeg = 180.0 / M_PI;
constexpr double kMetreToMillimetre = 1000.0;
constexpr double kMillimetresPerInch = 25.4;
// A jog step turns by these degrees, or moves by as many millimetres.
constexpr double kJogStepDegrees[] = {0.1, 1.0, 10.0};
// One step entry serves lengths and angles alike: the entry for 10 degrees also moves by 10 mm.
constexpr double kJogMillimetresPerDegree = 1.0;
} // namespace

TeachPositionDialog::TeachPositionDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_TeachPositionDialog>())
{
    ui->setupUi(this);
    connect(ui->pbn_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pbn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (int axis = 0; axis < 6; ++axis) {
        // The buttons are found by object name, so the form has to number them 0 to 5 in the axis
        // order of jogRequested.
        auto* minus = findChild<QPushButton*>(QStringLiteral("pbn_jog_minus_%1").arg(axis));
        auto* plus = findChild<QPushButton*>(QStringLiteral("pbn_jog_plus_%1").arg(axis));
        connect(minus, &QPushButton::clicked, this, [this, axis] { requestJog(axis, -1); });
        connect(plus, &QPushButton::clicked, this, [this, axis] { requestJog(axis, +1); });
    }
    connect(ui->cmb_jog_frame, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &TeachPositionDialog::fillJogControls);
    // Millimetres are the default already; the call is needed to fill the axis labels and the step
    // list.
    setInchUnits(false);
}

TeachPositionDialog::~TeachPositionDialog() = default;

void TeachPositionDialog::setInchUnits(bool inch)
{
    m_inch = inch;
    ui->lbl_units->setText(
        inch ? tr("Positions in inch, angles in degrees.") : tr("Positions in mm, angles in degrees."));
    fillJogControls();
    if (m_shown.isValid())
        showSnapshot(m_shown);
}

void TeachPositionDialog::fillJogControls()
{
    // Entry 1 of the frame list means joints; any other index counts as the base frame.
    const bool joints = ui->cmb_jog_frame->currentIndex() == 1;
    static const char* const kBaseAxes[] = {"X", "Y", "Z", "RX", "RY", "RZ"};
    for (int axis = 0; axis < 6; ++axis) {
        findChild<QLabel*>(QStringLiteral("lbl_jog_axis_%1").arg(axis))
            ->setText(joints ? QStringLiteral("J%1").arg(axis + 1) : QString::fromLatin1(kBaseAxes[axis]));
    }
    // Step sizes as a person jogs: fine, normal, coarse.
    const int kept = std::max(ui->cmb_jog_step->currentIndex(), 1);
    ui->cmb_jog_step->clear();
    for (const double degrees : kJogStepDegrees) {
        const double length = degrees * kJogMillimetresPerDegree;
        const QString lengthText
            = m_inch ? tr("%1 in").arg(length / kMillimetresPerInch, 0, 'g', 3) : tr("%1 mm").arg(length, 0, 'g', 3);
        // The item's data stays in degrees whatever the text says, so requestJog needs no regard
        // for the unit shown.
        ui->cmb_jog_step->addItem(
            joints ? tr("%1°").arg(degrees, 0, 'g', 3) : tr("%1 or %2°").arg(lengthText).arg(degrees, 0, 'g', 3),
            degrees);
    }
    ui->cmb_jog_step->setCurrentIndex(kept);
}

void TeachPositionDialog::requestJog(int axis, int direction)
{
    const bool joints = ui->cmb_jog_frame->currentIndex() == 1;
    const double degrees = ui->cmb_jog_step->currentData().toDouble();
    const bool length = !joints && axis < 3;
    // With the entry 10, base X gives 10 * 1 / 1000 = 0.01 m, while RX or a joint gives 10 / 57.3,
    // about 0.175 rad.
    const double step = length ? degrees * kJogMillimetresPerDegree / kMetreToMillimetre : degrees / kRadToDeg;
    emit jogRequested(joints, axis, direction * step);
}

void TeachPositionDialog::fillRow(int row, const std::vector<double>& values, bool lengthsFirst)
{
    for (int column = 0; column < ui->tbw_position->columnCount(); ++column) {
        QString text;
        // A column without a value gets an empty cell, which also clears what an earlier snapshot
        // left there.
        if (column < int(values.size())) {
            double value = values[size_t(column)];
            // For example 0.254 m becomes 254.00 in millimetres or 10.0000 in inches; the inch,
            // being the larger unit, gets four decimals instead of two.
            if (lengthsFirst && column < 3)
                value = value * kMetreToMillimetre / (m_inch ? kMillimetresPerInch : 1.0);
            else
                value *= kRadToDeg;
            text = QString::number(value, 'f', m_inch && lengthsFirst && column < 3 ? 4 : 2);
        }
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui->tbw_position->setItem(row, column, item);
    }
}

void TeachPositionDialog::showSnapshot(const RobotSnapshot& snapshot)
{
    if (!snapshot.isValid()) {
        // A position that may be stale must not be taught: the robot may have moved since.
        ui->lbl_status->setText(tr("The controller cannot be read: %1").arg(snapshot.error));
        ui->pbn_accept->setEnabled(false);
        // Leaves the table and m_shown at the last position that was read.
        return;
    }
    m_shown = snapshot;
    ui->lbl_status->setText(tr("Current robot position. Accept takes it as the taught position."));
    fillRow(0, snapshot.pose, true);
    fillRow(1, snapshot.jointPositions, false);
    fillRow(2, snapshot.tcpOffset, true);
    ui->pbn_accept->setEnabled(true);
}
