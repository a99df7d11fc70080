/*
 * Gives each program node the shortest ending of its title path that no other node shares. The
 * constructor walks the tree once, storing every node's path and counting every ending; nameOf
 * then only looks these up, so later changes to the tree are not seen.
 */
#include "node_path_names.h"

#include <exception>

#include <velk_scope/folder_node.h>
#include <velk_scope/program_node.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>

#include "foundation/shown_text.h"

namespace {

// The last `count` titles of `path`, joined by "/".
std::string ending(const std::vector<std::string>& path, std::size_t count)
{
    // `count` must not exceed the path's length, or the unsigned start index wraps around.
    std::string text;
    for (std::size_t i = path.size() - count; i < path.size(); ++i)
        text += (text.empty() ? "" : "/") + path[i];
    return text;
}

} // namespace

NodePathNames::NodePathNames(const std::shared_ptr<tesk::velk_scope::TreeNode>& programRoot)
{
    std::vector<std::string> path;
    if (programRoot)
        for (const auto& child : programRoot->getChildren())
            walk(child, path);
}

void NodePathNames::walk(const std::shared_ptr<tesk::velk_scope::TreeNode>& node, std::vector<std::string>& path)
{
    // Suppressed nodes count too: the user sees them in the tree.
    path.push_back(titleOf(node));
    for (std::size_t count = 1; count <= path.size(); ++count)
        ++m_endings[ending(path, count)];
    // The address serves only as a key and is not followed.
    m_paths[node.get()] = path;
    for (const auto& child : node->getChildren())
        walk(child, path);
    path.pop_back();
}

std::string NodePathNames::nameOf(const std::shared_ptr<tesk::velk_scope::TreeNode>& node) const
{
    const auto found = m_paths.find(node.get());
    // A node outside the walked tree, the root included, gets its bare title.
    if (found == m_paths.end())
        return titleOf(node);
    const std::vector<std::string>& path = found->second;
    // With Left/Point and Right/Point, "Point" was counted twice, so the first is named
    // "Left/Point". Nodes whose whole paths are equal still share a name.
    for (std::size_t count = 1; count < path.size(); ++count) {
        const std::string name = ending(path, count);
        if (m_endings.at(name) == 1)
            return name;
    }
    return ending(path, path.size());
}

std::string NodePathNames::titleOf(const std::shared_ptr<tesk::velk_scope::TreeNode>& node)
{
    const auto programNode = node ? node->getProgramNode() : nullptr;
    if (!programNode)
        return std::string();
    if (const auto folder = std::dynamic_pointer_cast<tesk::velk_scope::FolderNode>(programNode))
        return ShownText::of(folder->getFolderName());
    const auto contribution = programNode->getProgramNodeContribution();
    // A title that is empty or throws gives way to the type name, so one faulty contribution does
    // not stop the walk.
    try {
        const std::string title = contribution ? contribution->getTitle() : std::string();
        return title.empty() ? programNode->getTypeName() : title;
    } catch (const std::exception&) {
        return programNode->getTypeName();
    }
}
