#pragma once

#include <QDialog>
#include <memory>

#include "robot_snapshot.h"

class Ui_TeachPositionDialog;

// Shows where the robot is now, so the user can accept it as the taught
// position or cancel. Accept stays disabled until a position has been read.
class TeachPositionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TeachPositionDialog(QWidget* parent = nullptr);
    ~TeachPositionDialog() override;

    // Lengths shown in inch instead of millimetre.
    void setInchUnits(bool inch);
    void showSnapshot(const RobotSnapshot& snapshot);
    // The position shown last; what Accept hands on.
    const RobotSnapshot& shownSnapshot() const { return m_shown; }

signals:
    // One jog step asked for: along or about base axis `axis` (0-5: x, y, z,
    // rx, ry, rz) or of joint `axis` (0-5), `step` in metres or radians.
    void jogRequested(bool joints, int axis, double step);

private:
    void fillRow(int row, const std::vector<double>& values, bool lengthsFirst);
    void fillJogControls();
    void requestJog(int axis, int direction);

    std::unique_ptr<Ui_TeachPositionDialog> ui;
    RobotSnapshot m_shown;
    bool m_inch = false;
};
