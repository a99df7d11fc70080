/*
 * Turns the presses and releases of one button into holdStarted and holdEnded for whoever drives
 * the robot, and shows the state that caller reports back.
 */
#include "move_dialog.h"

#include <QPushButton>

#include "ui_move_dialog.h"

MoveDialog::MoveDialog(const QString& target, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_MoveDialog>())
{
    ui->setupUi(this);
    ui->lbl_target->setText(target);
    // Held, not clicked: the press starts the move and the release ends it.
    connect(ui->pbn_hold_to_move, &QPushButton::pressed, this, &MoveDialog::holdStarted);
    // Qt also emits released when the pointer is dragged off the held button, so that ends the
    // move too.
    connect(ui->pbn_hold_to_move, &QPushButton::released, this, &MoveDialog::holdEnded);
    connect(ui->pbn_close, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui_MoveDialog to delete it.
MoveDialog::~MoveDialog() = default;

void MoveDialog::showMoving()
{
    ui->lbl_status->setText(tr("The robot is moving. Let go of the button to stop it."));
}

void MoveDialog::showStopped()
{
    ui->lbl_status->setText(tr("The robot stopped. Hold the button to go on."));
}

void MoveDialog::showFailed(const QString& why)
{
    ui->lbl_status->setText(tr("The robot cannot move there: %1").arg(why));
    ui->pbn_hold_to_move->setEnabled(false);
}
