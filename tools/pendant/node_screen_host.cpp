#include "node_screen_host.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

#include <velk_scope/folder_node.h>
#include <velk_scope/reference_host.h>

namespace {

// Plug-in code must not throw into Qt's event loop; say what failed instead.
template <typename Call>
QString guarded(Call&& call)
{
    try {
        call();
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
    const auto found = m_containers.find(typeName);
    return found == m_containers.end() ? nullptr : found->second;
}

QWidget* NodeScreenHost::containerFor(const std::string& typeName)
{
    if (QWidget* existing = container(typeName))
        return existing;
    auto view = m_host.programNodeView(typeName);
    if (!view)
        return nullptr;
    auto* box = new QWidget(m_stack);
    box->setObjectName(QStringLiteral("wd_screen_") + QString::fromStdString(typeName));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(box);
    const QString problem
        = guarded([&] { view->buildUi(reinterpret_cast<long>(box), m_host.contributionProvider(typeName)); });
    if (!problem.isEmpty())
        qWarning().noquote() << "The screen of" << QString::fromStdString(typeName) << "failed to build:" << problem;
    m_containers[typeName] = box;
    return box;
}

void NodeScreenHost::showMessage(const QString& text)
{
    m_message->setText(text);
    m_message->show();
    m_stack->setCurrentIndex(0);
}

void NodeScreenHost::leave()
{
    if (m_current) {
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
    leave();
    if (!node)
        return;
    const auto programNode = node->getProgramNode();
    if (!programNode)
        return;
    if (const auto folder = std::dynamic_pointer_cast<tesk::velk_scope::FolderNode>(programNode)) {
        showMessage(QObject::tr("Folder \"%1\" has no screen of its own.")
                        .arg(QString::fromStdString(folder->getFolderName())));
        return;
    }
    const std::string typeName = programNode->getTypeName();
    const QString type = QString::fromStdString(typeName);
    const auto contribution = programNode->getProgramNodeContribution();
    if (!contribution) {
        showMessage(QObject::tr("The node type %1 gives no node contribution yet: nothing to show.").arg(type));
        return;
    }
    QWidget* box = containerFor(typeName);
    if (!box) {
        showMessage(QObject::tr("The node type %1 gives no screen yet.").arg(type));
        return;
    }
    m_current = contribution;
    m_currentType = typeName;
    m_host.contributionProvider(typeName)->setCurrent(contribution);
    m_message->hide();
    m_stack->setCurrentWidget(box);
    const QString problem = guarded([&] { contribution->openView(); });
    if (!problem.isEmpty())
        showMessage(QObject::tr("The screen of %1 failed to open: %2").arg(type, problem));
}

void NodeScreenHost::reopen()
{
    if (!m_current)
        return;
    const QString problem = guarded([&] { m_current->openView(); });
    if (!problem.isEmpty())
        qWarning().noquote() << "Refilling a node screen failed:" << problem;
}
