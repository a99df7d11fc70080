#pragma once

// A key as the window system gives it to the window that has the keyboard:
// shortcuts first, then the window, which drops it while a modal dialog
// blocks it. QTest::keyClick on a QWindow would pass its delay as the key's
// repeat count (Qt 5), and on a widget goes round the window system.

#include <QEvent>
#include <QString>
#include <QWindow>

#include <QtTest/qtestkeyboard.h>

namespace test_support {

inline void pressAsTheWindowSystem(QWindow* window, Qt::Key key)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        qt_handleKeyEvent(window, type, key, Qt::NoModifier);
}

} // namespace test_support
