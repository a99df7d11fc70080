#pragma once

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <memory>

#include <gtest/gtest.h>

#include "host_style.h"
#include "pendant_session.h"
#include "pendant_window.h"

// The pendant window with the weld plug-in, in the pendant's own look and at
// the 1280x800 of a pendant's screen, as a user sees it; or at the 1024x768
// of the smallest screen it is laid out for; or at the size it gives itself
// on the screen it opens on.
class StyledWeldWindow : public ::testing::Test
{
protected:
    enum class Size { Pendant, SmallScreen, OwnChoice };

    explicit StyledWeldWindow(Size size = Size::Pendant)
    {
        HostStyle::apply(*qApp);
        session.load(QDir(QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"))).filePath("weld.so").toStdString());
        window = std::make_unique<PendantWindow>(session);
        window->newInstallation();
        if (size == Size::Pendant)
            window->resize(1280, 800);
        else if (size == Size::SmallScreen)
            window->resize(1024, 768);
        window->show();
        tabs = child<QTabWidget>("tab_screens");
    }
    ~StyledWeldWindow() override
    {
        window.reset();
        qApp->setStyleSheet(QString());
    }

    template <typename T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    PendantSession session;
    std::unique_ptr<PendantWindow> window;
    QTabWidget* tabs = nullptr;
};
