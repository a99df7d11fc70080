/*
 * Shows a pixmap in a square label and refits it when the frame resizes, scaling from the full
 * picture kept in m_shown rather than from an already scaled one.
 */
#include "program_common/robot_picture.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <algorithm>

RobotPicture::RobotPicture(QWidget* frame, QLabel* label)
    : QObject(frame)
    , m_frame(frame)
    , m_label(label)
{
    m_frame->installEventFilter(this);
    m_label->setFixedSize(side(), side());
}

int RobotPicture::side() const
{
    // At least 1, so a frame of zero width or height still gives the label a side.
    return std::max(1, std::min(m_frame->width(), m_frame->height()));
}

void RobotPicture::show(const QPixmap* picture)
{
    const bool missing = !picture || picture->isNull();
    m_frame->setStyleSheet(
        missing ? QStringLiteral("QWidget{border: 0px;}") : QStringLiteral("QWidget{border: 1px solid gray;}"));
    m_shown = missing ? QPixmap(QStringLiteral(":/icons/robot_missing.png")) : *picture;
    fitLabel();
}

void RobotPicture::fitLabel()
{
    // Leaves one pixel on each side for the border: a 100-pixel label gives a 98-pixel target.
    const QSize target(m_label->width() - 2, m_label->height() - 2);
    if (m_shown.isNull() || target.width() <= 0 || target.height() <= 0)
        m_label->setPixmap(m_shown);
    else
        m_label->setPixmap(m_shown.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool RobotPicture::eventFilter(QObject* watched, QEvent* event)
{
    // A frame going from 300x200 to 400x200 keeps side 200, so nothing is rescaled.
    if (watched == m_frame && event->type() == QEvent::Resize && m_label->height() != side()) {
        m_label->setFixedSize(side(), side());
        fitLabel();
    }
    return QObject::eventFilter(watched, event);
}
