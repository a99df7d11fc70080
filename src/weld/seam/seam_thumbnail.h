#pragma once

#include <QObject>

class QLabel;
class QPixmap;
class QWidget;

// The square robot picture of a seam screen: a frame widget with a label
// in it. It keeps the label square as the frame is resized and shows a
// picture, or the missing-robot image when there is none.
class SeamThumbnail : public QObject
{
    Q_OBJECT

public:
    SeamThumbnail(QWidget* frame, QLabel* label);

    // Does not take the picture over; null or empty shows the missing robot.
    void show(const QPixmap* picture);
    // A resource image (diagram).
    void showImage(const QString& resource);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fixSquare();

    QWidget* m_frame;
    QLabel* m_label;
};
