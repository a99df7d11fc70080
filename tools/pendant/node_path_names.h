#ifndef PENDANT_NODE_PATH_NAMES_H
#define PENDANT_NODE_PATH_NAMES_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tesk::velk_scope {
class TreeNode;
} // namespace tesk::velk_scope

// How the pendant names a node of the program where it lists nodes: by its
// title where no other node of the program has that title, else with the
// titles above it, as far up as it takes to tell it apart
// ("Weld_pattern_1/Exit_0": every weld pattern numbers its own points from
// 0, so a program of two patterns holds two Exit_0).
class NodePathNames
{
public:
    explicit NodePathNames(const std::shared_ptr<tesk::velk_scope::TreeNode>& programRoot);

    // The node's name; its title alone for a node not in the program.
    std::string nameOf(const std::shared_ptr<tesk::velk_scope::TreeNode>& node) const;
    // What the program tree shows for the node: its title, a folder's name,
    // else its node type.
    static std::string titleOf(const std::shared_ptr<tesk::velk_scope::TreeNode>& node);

private:
    void walk(const std::shared_ptr<tesk::velk_scope::TreeNode>& node, std::vector<std::string>& path);

    // Each node's titles from the top of the program down to its own.
    std::unordered_map<const tesk::velk_scope::TreeNode*, std::vector<std::string>> m_paths;
    // How many nodes' paths end in each run of titles ("Weld_pattern_1/Exit_0").
    std::unordered_map<std::string, int> m_endings;
};

#endif
