#pragma once

// Keys of a generated program stored as other kinds than their settings
// read, as a file edited by hand or written by another program may hold
// them: a value that holds the setting's value exactly ("1" and 1.0 for 1,
// 0 and "false" for a switch off) must weld as the value stored as its own
// kind; any other must refuse the program, naming the node and the key.

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <velk_scope/host_program_node.h>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/tree_node.h>

#include "foundation/node_data_model.h"
#include "program_common/checked_stored_values.h"
#include "program_common/stored_value_variants.h"

namespace generated_programs {

class StoredKinds
{
public:
    // A key stored as a value no setting of its kind reads.
    struct Unreadable
    {
        std::string node;
        std::string key;
    };

    // Stores about a third of the keys the nodes' settings read as another
    // kind that holds the stored value exactly; each change goes to `edits`.
    static void storeExactly(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& top, std::mt19937_64& rng, std::vector<std::string>& edits)
    {
        for (const Node& node : nodesBelow(top, false)) {
            for (const auto& [key, kind] : node.kinds) {
                const auto stored = stored_value_variants::storedValue(*node.stored, key);
                const auto same = stored ? stored_value_variants::exactlyTheSame(*stored)
                                         : std::vector<stored_value_variants::Value>();
                if (same.empty() || !chance(rng, 0.3))
                    continue;
                const auto& value = same[std::uniform_int_distribution<std::size_t>(0, same.size() - 1)(rng)];
                node.stored->restore(key, value);
                edits.push_back(
                    "stored " + node.title + "'s '" + key + "' as " + stored_value_variants::describe(value));
            }
        }
    }

    // Stores one key of a node the run writes as a value no setting of its
    // kind reads, and tells which; none in a program without such a node.
    static std::optional<Unreadable> storeUnreadable(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& top, std::mt19937_64& rng, std::vector<std::string>& edits)
    {
        const std::vector<Node> nodes = nodesBelow(top, true);
        if (nodes.empty())
            return std::nullopt;
        const Node& node = nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)];
        if (node.kinds.empty())
            return std::nullopt;
        const auto& [key, kind] = node.kinds[std::uniform_int_distribution<std::size_t>(0, node.kinds.size() - 1)(rng)];
        const auto others = stored_value_variants::notOfTheKind(kind);
        const auto& value = others[std::uniform_int_distribution<std::size_t>(0, others.size() - 1)(rng)];
        node.stored->restore(key, value);
        edits.push_back("stored " + node.title + "'s '" + key + "' as " + stored_value_variants::describe(value));
        // A title the node cannot read is its default one, which names it now.
        return Unreadable{node.contribution->getTitle(), key};
    }

private:
    struct Node
    {
        std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> contribution;
        std::string title;
        std::shared_ptr<tesk::velk_scope::MemoryDataModel> stored;
        std::vector<tesk::velk_scope::NodeDataModel::DeclaredKind> kinds;
    };

    static bool chance(std::mt19937_64& rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    // The nodes below `top`; with `written`, only those the script writes
    // (a suppressed node and all below it are left out).
    static std::vector<Node> nodesBelow(const std::shared_ptr<tesk::velk_scope::TreeNode>& top, bool written)
    {
        std::vector<Node> nodes;
        collect(top, written, nodes);
        return nodes;
    }

    static void collect(const std::shared_ptr<tesk::velk_scope::TreeNode>& tree, bool written, std::vector<Node>& nodes)
    {
        for (const auto& child : written ? tree->getChildrenNotSuppressed() : tree->getChildren()) {
            const auto node = std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(child->getProgramNode());
            const auto contribution = node ? node->getProgramNodeContribution() : nullptr;
            if (const auto* checked = dynamic_cast<const CheckedStoredValues*>(contribution.get()))
                nodes.push_back({contribution, contribution->getTitle(),
                    std::dynamic_pointer_cast<tesk::velk_scope::MemoryDataModel>(node->dataModel()),
                    checked->storedValues().declaredKinds()});
            collect(child, written, nodes);
        }
    }
};

} // namespace generated_programs
