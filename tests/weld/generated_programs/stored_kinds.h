#pragma once

// Keys of a generated program stored otherwise than their settings write
// them, as a file edited by hand or written by another program may hold
// them: a value that holds the setting's value exactly ("1" and 1.0 for 1,
// 0 and "false" for a switch off) must weld as the value stored as its own
// kind; a key left out must weld as its default; a key no script line reads
// may hold anything and changes nothing. Under a key the script reads, a
// value no setting of its kind reads, a feature or a TCP, or a value outside
// the key's range must refuse the program, naming the node and the key.

#include <algorithm>
#include <functional>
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
    using Value = stored_value_variants::Value;
    using Kind = tesk::velk_scope::SettingKind::Kind;
    using DeclaredKey = tesk::velk_scope::NodeDataModel::DeclaredKey;

    // A key stored with what must refuse the program.
    struct Refused
    {
        std::string node;
        std::string key;
    };

    // A node of the program with its host data model and the keys its
    // settings declare.
    struct Node
    {
        std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> contribution;
        std::string title;
        std::shared_ptr<tesk::velk_scope::MemoryDataModel> stored;
        std::vector<DeclaredKey> keys;
    };

    // Stores about a third of the keys the nodes' settings read as another
    // kind that holds the stored value exactly; each change goes to `edits`.
    static void storeExactly(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& top, std::mt19937_64& rng, std::vector<std::string>& edits)
    {
        for (const Node& node : nodesBelow(top, false)) {
            for (const DeclaredKey& declared : node.keys) {
                const auto stored = stored_value_variants::storedValue(*node.stored, declared.key);
                const auto same = stored ? stored_value_variants::exactlyTheSame(*stored) : std::vector<Value>();
                if (same.empty() || !chance(rng, 0.3))
                    continue;
                store(node, declared.key, pick(rng, same), edits);
            }
        }
    }

    // Stores up to three keys that no script line reads, of nodes the run
    // writes, as values their settings cannot take: of another kind, a
    // feature or a TCP, or outside their range. None must change the script.
    static void storeUnread(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& top, std::mt19937_64& rng, std::vector<std::string>& edits)
    {
        const std::vector<Node> nodes = nodesBelow(top, true);
        for (int i = 0; i < 3 && !nodes.empty(); ++i) {
            const Node& node = pick(rng, nodes);
            const auto unread
                = keysWhere(node, [](const DeclaredKey& declared) { return !declared.rule.readByScript(); });
            if (unread.empty())
                continue;
            const DeclaredKey& declared = *pick(rng, unread);
            const auto values = untakable(declared);
            if (!values.empty())
                store(node, declared.key, pick(rng, values), edits);
        }
    }

    // Leaves up to three keys of nodes the run writes out, as a file that
    // lacks them; `withDefaults` is the program with each key's default
    // stored in its place instead, which the program must write alike
    // (the caller judges it), or be refused for a taught point's list.
    struct LeftOut
    {
        std::string node;
        std::string key;
        Kind kind;
    };
    static std::vector<LeftOut> leaveOut(const std::shared_ptr<tesk::velk_scope::TreeNode>& top, std::mt19937_64& rng,
        std::vector<std::string>& edits, const std::function<std::string()>& scriptOrRefusal, std::string& withDefaults)
    {
        struct Chosen
        {
            const Node* node;
            const DeclaredKey* declared;
        };
        const std::vector<Node> nodes = nodesBelow(top, true);
        std::vector<Chosen> chosen;
        for (int i = 0; i < 3 && !nodes.empty(); ++i) {
            const Node& node = pick(rng, nodes);
            const auto stored = keysWhere(node, [&node](const DeclaredKey& declared) {
                return node.stored->isSet(declared.key) && !untaughtPoseNoRobotReaches(declared);
            });
            if (!stored.empty())
                chosen.push_back({&node, pick(rng, stored)});
        }
        for (const Chosen& one : chosen)
            one.declared->storeDefault(*one.node->stored);
        withDefaults = scriptOrRefusal();
        std::vector<LeftOut> left;
        for (const Chosen& one : chosen) {
            one.node->stored->restore(one.declared->key, std::nullopt);
            edits.push_back("left " + one.node->title + "'s '" + one.declared->key + "' out");
            left.push_back({one.node->title, one.declared->key, one.declared->kind});
        }
        return left;
    }

    // What is wrong with the script (or refusal) `told` of a program whose
    // keys `left` are left out: it must be that of their defaults stored,
    // but for a point marked taught, which is refused for the list it lost.
    // Empty when it is right.
    static std::string notAsTheirDefaults(
        const std::vector<LeftOut>& left, const std::string& told, const std::string& withDefaults)
    {
        if (told == withDefaults)
            return std::string();
        const bool refusedForAList
            = told.rfind("refused: ", 0) == 0 && std::any_of(left.begin(), left.end(), [&told](const LeftOut& one) {
                  return one.kind == Kind::Numbers
                      && told.find("key '" + one.key + "' holds nothing, though key '") != std::string::npos;
              });
        if (refusedForAList)
            return std::string();
        return "keys left out were not read as their defaults:\n" + told.substr(0, 2000)
            + "\n  with the defaults stored:\n" + withDefaults.substr(0, 2000);
    }

    // Stores one key of a node the run writes, a key the script reads, as
    // what its setting cannot take: a value no setting of its kind reads, a
    // feature or a TCP, or one outside its range; tells which. None in a
    // program without such a node.
    static std::optional<Refused> storeRefused(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& top, std::mt19937_64& rng, std::vector<std::string>& edits)
    {
        const std::vector<Node> nodes = nodesBelow(top, true);
        if (nodes.empty())
            return std::nullopt;
        const Node& node = pick(rng, nodes);
        const auto read = keysWhere(node,
            [](const DeclaredKey& declared) { return declared.rule.readByScript() && !untakable(declared).empty(); });
        if (read.empty())
            return std::nullopt;
        const DeclaredKey& declared = *pick(rng, read);
        store(node, declared.key, pick(rng, untakable(declared)), edits);
        // A title the node cannot read is its default one, which names it now.
        return Refused{node.contribution->getTitle(), declared.key};
    }

private:
    static bool chance(std::mt19937_64& rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    template <typename T>
    static const T& pick(std::mt19937_64& rng, const std::vector<T>& among)
    {
        return among[std::uniform_int_distribution<std::size_t>(0, among.size() - 1)(rng)];
    }

    static void store(const Node& node, const std::string& key, const Value& value, std::vector<std::string>& edits)
    {
        node.stored->restore(key, value);
        edits.push_back("stored " + node.title + "'s '" + key + "' as " + stored_value_variants::describe(value));
    }

    // A pose the script moves to whose node has no switch that marks it
    // taught (the intersection line's waypoints, always defined) reads the
    // untaught six zeros where it is left out, which no arm reaches: the
    // run would stop there, as the node's type has it.
    static bool untaughtPoseNoRobotReaches(const DeclaredKey& declared)
    {
        return declared.kind == Kind::Numbers && declared.rule.readByScript() && declared.rule.taughtFlag().empty()
            && declared.defaultValue == "six zeros";
    }

    template <typename Predicate>
    static std::vector<const DeclaredKey*> keysWhere(const Node& node, Predicate predicate)
    {
        std::vector<const DeclaredKey*> keys;
        for (const DeclaredKey& declared : node.keys)
            if (predicate(declared))
                keys.push_back(&declared);
        return keys;
    }

    // What the key's setting cannot take: values of other kinds, a feature
    // and a TCP the host does not know (in a key of a value), and values
    // outside its range.
    static std::vector<Value> untakable(const DeclaredKey& declared)
    {
        using Handle = tesk::velk_scope::MemoryDataModel::UnknownHandle;
        std::vector<Value> values = stored_value_variants::notOfTheKind(declared.kind);
        if (declared.kind == Kind::Switch || declared.kind == Kind::WholeNumber || declared.kind == Kind::Number) {
            values.push_back(Handle{Handle::Feature, "Fixture_9"});
            values.push_back(Handle{Handle::Tcp, "Torch_9"});
        }
        for (const Value& value : stored_value_variants::outsideTheRange(declared.kind, declared.rule))
            values.push_back(value);
        return values;
    }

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
                    checked->storedValues().declaredKeys()});
            collect(child, written, nodes);
        }
    }
};

} // namespace generated_programs
