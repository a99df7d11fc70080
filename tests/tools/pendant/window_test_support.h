#pragma once

#include <QApplication>
#include <QTreeWidget>
#include <functional>

#include <gtest/gtest.h>

#include "support/wait_support.h"

// Lets the event loop run until `done` holds, at most `timeoutMs`.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    return test_support::waitUntil(
        done, std::chrono::milliseconds(timeoutMs), [] { QApplication::processEvents(QEventLoop::AllEvents, 20); });
}

// The tree's texts depth first, each indented by two blanks per level.
inline QStringList treeTexts(const QTreeWidget* tree)
{
    QStringList texts;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
        texts << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return texts;
}
