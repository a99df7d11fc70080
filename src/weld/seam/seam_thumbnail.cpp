/*
 * Fits a robot picture into a square frame. show() squares the frame, picks the picture or its
 * fallback and scales it to the label, while the event filter resizes the label when the frame's
 * size changes. Both widgets are borrowed, and the frame, as QObject parent, deletes this object
 * with itself.
 */
#include "seam/seam_thumbnail.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

SeamThumbnail::SeamThumbnail(QWidget* frame, QLabel* label)
    : QObject(frame)
    , m_frame(frame)
    , m_label(label)
{
    m_frame->installEventFilter(this);
}

void SeamThumbnail::fixSquare()
{
    const int side = std::min(m_frame->width(), m_frame->height());
    m_frame->setFixedSize(side, side);
}

void SeamThumbnail::show(const QPixmap* picture)
{
    fixSquare();
    const bool none = !picture || picture->isNull();
    m_frame->setStyleSheet(none ? "QWidget{border: 0px;}" : "QWidget{border: 1px solid gray;}");
    const QPixmap shown = none ? QPixmap(":/icons/robot_missing.png") : *picture;
    // The 2 pixels leave room for the border: a 90 by 90 label gets a picture of at most 88 by 88.
    // The label keeps the scaled result, so `picture` need only live during this call.
    m_label->setPixmap(
        shown.scaled(m_label->width() - 2, m_label->height() - 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void SeamThumbnail::showImage(const QString& resource)
{
    const QPixmap image(resource);
    show(&image);
}

bool SeamThumbnail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        const int side = std::min(size.width(), size.height());
        if (m_label->height() != side)
            m_label->setFixedSize(side, side);
    }
    return QObject::eventFilter(watched, event);
}
