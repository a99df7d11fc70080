#pragma once

class QLabel;
class QPixmap;
class QWidget;

// The robot picture of a taught point on a node screen: the host's picture
// with a gray frame, or the missing-robot picture without one. The picture
// stays the host's.
class RobotThumbnail
{
public:
    RobotThumbnail() = delete;

    // `fitLabel`: the label first takes the frame's size less 2 pixels (done
    // for the missing-robot picture of the transition screen).
    static void show(QWidget* frame, QLabel* label, const QPixmap* picture, bool fitLabel);
};
