#include "teach_position_dialog.h"

#include "ui_teach_position_dialog.h"

#include <QPushButton>
#include <QTableWidgetItem>

#include <cmath>

namespace {
constexpr double kRadToDeg = 180.0 / M_PI;
constexpr double kMetreToMillimetre = 1000.0;
constexpr double kMillimetresPerInch = 25.4;
} // namespace

TeachPositionDialog::TeachPositionDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_TeachPositionDialog>())
{
    ui->setupUi(this);
    connect(ui->pbn_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pbn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setInchUnits(false);
}

TeachPositionDialog::~TeachPositionDialog() = default;

void TeachPositionDialog::setInchUnits(bool inch)
{
    m_inch = inch;
    ui->lbl_units->setText(
        inch ? tr("Positions in inch, angles in degrees.") : tr("Positions in mm, angles in degrees."));
    if (m_shown.isValid())
        showSnapshot(m_shown);
}

void TeachPositionDialog::fillRow(int row, const std::vector<double>& values, bool lengthsFirst)
{
    for (int column = 0; column < ui->tbw_position->columnCount(); ++column) {
        QString text;
        if (column < int(values.size())) {
            double value = values[size_t(column)];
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
        return;
    }
    m_shown = snapshot;
    ui->lbl_status->setText(tr("Current robot position. Accept takes it as the taught position."));
    fillRow(0, snapshot.pose, true);
    fillRow(1, snapshot.jointPositions, false);
    fillRow(2, snapshot.tcpOffset, true);
    ui->pbn_accept->setEnabled(true);
}
