#pragma once

#include <QObject>
#include <QPixmap>

class QLabel;
class QWidget;

// The robot picture of a taught point on a node screen: the host's picture
// of the robot in the taught position with a gray frame, or the
// missing-robot picture without one. The label stays a square of the
// frame's smaller side and the picture follows it when the frame resizes.
// It lives as long as the frame (its parent).
class RobotPicture : public QObject
{
    Q_OBJECT

public:
    RobotPicture(QWidget* frame, QLabel* label);

    // Shows a copy of the picture (the host keeps its own), or the
    // missing-robot picture for none.
    void show(const QPixmap* picture);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int side() const;
    void fitLabel();

    QWidget* m_frame;
    QLabel* m_label;
    QPixmap m_shown;
};
