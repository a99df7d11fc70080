#pragma once

#include <QObject>
#include <QPixmap>

class QLabel;

// A picture that a label shows as large as the label's room allows, its
// proportions kept, fitted again whenever the label is resized. The label
// takes its room from its layout, never from the picture (its size policy
// is Ignored), so a picture fitted to a large window does not keep the
// screen wide or tall once the window is smaller. It lives as long as the
// label (its parent).
class FittedPicture : public QObject
{
    Q_OBJECT

public:
    FittedPicture(QLabel* label, const QString& resource);

    // Fits the picture to the label's present size.
    void fit();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    QPixmap m_picture;
};
