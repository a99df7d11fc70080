#pragma once

#include <QDialog>
#include <memory>

class Ui_MoveDialog;

// A move the user asked for from a screen, as a pendant does it: the robot
// moves only while the user holds the button down and stops when it is let
// go; closing the dialog (Escape too) stops it. The dialog only shows and
// tells; whoever opened it drives the robot.
class MoveDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MoveDialog(const QString& target, QWidget* parent = nullptr);
    ~MoveDialog() override;

    void showMoving();
    void showStopped();
    void showFailed(const QString& why);

signals:
    void holdStarted();
    void holdEnded();

private:
    std::unique_ptr<Ui_MoveDialog> ui;
};
