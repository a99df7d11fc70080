/*
 * Scales one picture into a label at construction and after each resize, always from the unscaled
 * original, so repeated fits lose no detail.
 */
#include "program_common/fitted_picture.h"

#include <QEvent>
#include <QLabel>

FittedPicture::FittedPicture(QLabel* label, const QString& resource)
    : QObject(label)
    , m_label(label)
    , m_picture(resource)
{
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_label->installEventFilter(this);
    fit();
}

void FittedPicture::fit()
{
    // With no picture or no room the label keeps the pixmap it has.
    if (m_picture.isNull() || m_label->width() <= 0 || m_label->height() <= 0)
        return;
    m_label->setPixmap(m_picture.scaled(m_label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool FittedPicture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && event->type() == QEvent::Resize)
        fit();
    // The event is passed on, so the label still handles its own resize.
    return QObject::eventFilter(watched, event);
}
