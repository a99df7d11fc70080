#pragma once

// The example programs of the repository, and the nodes of a loaded
// program one after the other, for the tests that change what an example
// stores.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include <velk_scope/tree_node.h>

namespace example_program_nodes {

// A file of the examples folder, found from this source's place.
inline std::string examplePath(const char* name)
{
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    return QFileInfo(source).dir().filePath(QStringLiteral("../../../examples/%1").arg(name)).toStdString();
}

// Every node below `node` the run writes (a suppressed node and all below
// it are left out), parents before their children.
inline void forEachNode(const std::shared_ptr<tesk::velk_scope::TreeNode>& node,
    const std::function<void(const std::shared_ptr<tesk::velk_scope::TreeNode>&)>& visit)
{
    for (const auto& child : node->getChildrenNotSuppressed()) {
        visit(child);
        forEachNode(child, visit);
    }
}

} // namespace example_program_nodes
