/*
 * Keeps one node's screen open at a time, going through the plug-in's view and contribution
 * objects. show() begins with leave(), then either puts up a message or takes the type's page from
 * screenFor(), makes the contribution its provider's current one and opens it. m_current and
 * m_currentType are set and cleared as a pair: leave() needs both to close the screen, reopen()
 * the first to refill it. The plug-in's buildUi, openView and closeView run inside guarded(), so a
 * std::exception from them ends as text in the label or the log.
 */
#include "node_screen_host.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

#include <velk_scope/folder_node.h>
#include <velk_scope/reference_host.h>

#include "foundation/shown_text.h"

namespace {

// Plug-in code must not throw into Qt's event loop; say what failed instead.
template <typename Call>
QString guarded(Call&& call)
{
    try {
        call();
        // The empty text is how callers recognise success.
        return QString();
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    }
}

} // namespace

NodeScreenHost::NodeScreenHost(tesk::velk_scope::ReferenceHost& host, QStackedWidget* stack, QLabel* message)
    : m_host(host)
    , m_stack(stack)
    , m_message(message)
{ }

QWidget* NodeScreenHost::container(const std::string& typeName) const
{
    const auto found = m_screens.find(typeName);
    return found == m_screens.end() ? nullptr : found->second.container;
}

QScrollArea* NodeScreenHost::scrollArea(const std::string& typeName) const
{
    const auto found = m_screens.find(typeName);
    return found == m_screens.end() ? nullptr : found->second.area;
}

const NodeScreenHost::Screen* NodeScreenHost::screenFor(const std::string& typeName)
{
    const auto found = m_screens.find(typeName);
    if (found != m_screens.end())
        return &found->second;
    // A missing view is not remembered, so the host is asked again the next time a node of this
    // type is selected.
    auto view = m_host.programNodeView(typeName);
    if (!view)
        return nullptr;
    // A scrolling area per screen: one shared by all would be as tall as the
    // tallest screen ever shown (a stack's size is its largest page's), and
    // every later screen would be stretched to it, its pictures growing to
    // the room and pushing its controls out of sight.
    const QString name = QString::fromStdString(typeName);
    auto* area = new QScrollArea(m_stack);
    area->setObjectName(QStringLiteral("sca_screen_") + name);
    area->setFrameShape(QFrame::NoFrame);
    // The container follows the area's width and height but not below its minimum size, which is
    // when the scroll bars appear.
    area->setWidgetResizable(true);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wd_screen_") + name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    area->setWidget(box);
    m_stack->addWidget(area);
    const QString problem
        = guarded([&] { view->buildUi(reinterpret_cast<long>(box), m_host.contributionProvider(typeName)); });
    // After a failed build the page is still stored below, so the type is not built a second time.
    if (!problem.isEmpty())
        qWarning().noquote() << "The screen of" << name << "failed to build:" << problem;
    // Adding to a std::map does not move its other entries, so the returned pointer stays good
    // when further types are added.
    return &(m_screens[typeName] = Screen{area, box});
}

void NodeScreenHost::showMessage(const QString& text)
{
    m_message->setText(text);
    m_message->show();
    // Screens are appended to the stack, so the message's page must be in it before the first of
    // them to stay at index 0.
    m_stack->setCurrentIndex(0);
}

void NodeScreenHost::leave()
{
    if (m_current) {
        // The view closes while its contribution is still the provider's current one; a failure
        // here does not stop the clearing that follows.
        const QString problem = guarded([&] { m_current->closeView(); });
        if (!problem.isEmpty())
            qWarning().noquote() << "Closing a node screen failed:" << problem;
        m_host.contributionProvider(m_currentType)->setCurrent(nullptr);
    }
    m_current.reset();
    m_currentType.clear();
    showMessage(QObject::tr("Select a node of the program to see its screen."));
}

void NodeScreenHost::show(const std::shared_ptr<tesk::velk_scope::TreeNode>& node)
{
    // Its prompt to select a node is also what stays visible when one of the next two checks
    // returns early.
    leave();
    if (!node)
        return;
    const auto programNode = node->getProgramNode();
    if (!programNode)
        return;
    if (const auto folder = std::dynamic_pointer_cast<tesk::velk_scope::FolderNode>(programNode)) {
        showMessage(
            QObject::tr("Folder \"%1\" has no screen of its own.").arg(ShownText::qText(folder->getFolderName())));
        return;
    }
    const std::string typeName = programNode->getTypeName();
    const QString type = QString::fromStdString(typeName);
    const auto contribution = programNode->getProgramNodeContribution();
    if (!contribution) {
        showMessage(QObject::tr("The node type %1 gives no node contribution yet: nothing to show.").arg(type));
        return;
    }
    const Screen* screen = screenFor(typeName);
    if (!screen) {
        showMessage(QObject::tr("The node type %1 gives no screen yet.").arg(type));
        return;
    }
    // Set before openView() runs, so that a screen which fails to open is still closed by the next
    // leave().
    m_current = contribution;
    m_currentType = typeName;
    m_host.contributionProvider(typeName)->setCurrent(contribution);
    m_message->hide();
    m_stack->setCurrentWidget(screen->area);
    // Another node of the type starts at the top of its screen.
    screen->area->verticalScrollBar()->setValue(0);
    const QString problem = guarded([&] { contribution->openView(); });
    if (!problem.isEmpty())
        showMessage(QObject::tr("The screen of %1 failed to open: %2").arg(type, problem));
}

void NodeScreenHost::reopen()
{
    if (!m_current)
        return;
    // No closeView() comes first and the scroll position is left alone; a failure is only logged
    // and the page stays up.
    const QString problem = guarded([&] { m_current->openView(); });
    if (!problem.isEmpty())
        qWarning().noquote() << "Refilling a node screen failed:" << problem;
}
