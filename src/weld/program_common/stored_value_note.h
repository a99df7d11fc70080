#pragma once

#include <QPointer>
#include <string>
#include <vector>

class QLabel;
class QWidget;

// The line above a node screen that names the stored values of the shown
// node that cannot be read: its fields show their defaults in their place,
// which must not pass for what is stored. One screen serves every node of
// its type, so the note is the node's that showed it last, and only that
// node changes it until another is shown.
class StoredValueNote
{
public:
    // The note of `screen` (none yet is made when first needed); nothing for
    // a node without a screen.
    explicit StoredValueNote(QWidget* screen);

    // The node is shown: the note names its unreadable values, or goes.
    void show(const void* node, const std::vector<std::string>& unreadable);
    // The node's values changed: the note follows while it is the node's.
    void follow(const void* node, const std::vector<std::string>& unreadable);
    // The node's screen closes.
    void hide(const void* node);

private:
    QLabel* label(bool make) const;
    bool shownFor(const void* node) const;

    QPointer<QWidget> m_screen;
};
