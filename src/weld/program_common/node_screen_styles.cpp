/*
 * Rewrites "QFrame{" as "QFrame#name{", so the sheet matches by object name and spares nested
 * frames.
 */
#include "program_common/node_screen_styles.h"

#include <QString>
#include <QWidget>

void node_screen_styles::setFrameOnly(QWidget* frame, const char* sheet)
{
    frame->setStyleSheet(QString::fromLatin1(sheet).replace("QFrame{", "QFrame#" + frame->objectName() + "{"));
}
