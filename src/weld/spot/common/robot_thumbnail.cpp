/*
 * Chooses the picture and the frame's border, then scales the picture into the label with its
 * proportions kept; a missing widget or a fallback that fails to load leaves the label's picture
 * as it was.
 */
#include "spot/common/robot_thumbnail.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

void RobotThumbnail::show(QWidget* frame, QLabel* label, const QPixmap* picture, bool fitLabel)
{
    if (!frame || !label)
        return;
    QPixmap shown;
    if (!picture || picture->isNull()) {
        frame->setStyleSheet(QStringLiteral("QWidget{border: 0px;}"));
        shown = QPixmap(QStringLiteral(":/icons/robot_missing.png"));
        if (fitLabel)
            label->setFixedSize(qMax(1, frame->width() - 2), qMax(1, frame->height() - 2));
    } else {
        frame->setStyleSheet(QStringLiteral("QWidget{border: 1px solid gray;}"));
        shown = *picture;
    }
    if (shown.isNull())
        return;
    // An empty size would make scaled() return a null pixmap, hence at least 1: a label 2 wide
    // gives 1, one 90 wide gives 88.
    const QSize target(qMax(1, label->width() - 2), qMax(1, label->height() - 2));
    label->setPixmap(shown.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
