#pragma once

#include <QString>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QWidget;

namespace tesk::velk_scope {
class ProgramNodeContribution;
class ReferenceHost;
class TreeNode;
} // namespace tesk::velk_scope

// Shows the screen of the selected program node. Each node type has one
// screen, built once into a container of its own in a scrolling area of its
// own: a screen taller than the room scrolls, and its size is its own, never
// that of the tallest screen shown before (nor does it make the others'
// pictures grow). Switching nodes closes the old node's screen and opens the
// new one's at its top. Types without a screen, or nodes without a
// contribution, get a message instead.
class NodeScreenHost
{
public:
    NodeScreenHost(tesk::velk_scope::ReferenceHost& host, QStackedWidget* stack, QLabel* message);

    void show(const std::shared_ptr<tesk::velk_scope::TreeNode>& node);
    // Refills the shown screen, e.g. after undo or a unit change.
    void reopen();
    // Closes the shown screen; nothing is shown afterwards.
    void leave();

    // The contribution whose screen is shown; null when none is.
    std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> current() const { return m_current; }
    // The container of a type's screen; null until it has been shown.
    QWidget* container(const std::string& typeName) const;
    // The scrolling area that holds a type's screen; null until it has been shown.
    QScrollArea* scrollArea(const std::string& typeName) const;

private:
    struct Screen
    {
        QScrollArea* area = nullptr;
        QWidget* container = nullptr;
    };

    const Screen* screenFor(const std::string& typeName);
    void showMessage(const QString& text);

    tesk::velk_scope::ReferenceHost& m_host;
    QStackedWidget* m_stack;
    QLabel* m_message;
    std::map<std::string, Screen> m_screens;
    std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> m_current;
    std::string m_currentType;
};
