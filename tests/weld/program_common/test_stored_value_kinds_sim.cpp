// Every stored key of every node type, stored as another kind than the one
// its setting reads: a value that is exactly one of the setting's kind ("1"
// and 1.0 for 1, 0 and "false" for a switch off) is read as it, and the
// program's script and checks are those of the value stored as its own
// kind; any other (1.5 where a whole number belongs, a number beyond an
// int, a text that is no number, a number where a text belongs) refuses the
// program where the run checks it, naming the node and the key, and the
// node writes no script, where a script line reads the key. Before, such a
// value read as the setting's default: a weld start's row "1" read as "No"
// and its seam ran without an arc. So does a value outside the range the
// key's field takes (a speed of -1, a pass of -3 beads). Under a key no
// script line reads (which page a screen shows) neither refuses anything,
// and the script stays as it was.

#include <cstdio>
#include <set>

#include <gtest/gtest.h>
#include <program_runner.h>
#include <velk_scope/host_program_node.h>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/node_definedness.h>

#include "foundation/node_data_model.h"
#include "program_common/checked_stored_values.h"
#include "program_common/example_program_nodes.h"
#include "program_common/stored_value_variants.h"
#include "spot/spot_test_host.h"

using namespace spot_test;
using namespace example_program_nodes;
using namespace stored_value_variants;

namespace {

// A node of the program with its host data model and the kinds its
// settings read.
struct StoredNode
{
    std::string type;
    std::shared_ptr<ProgramNodeContribution> node;
    std::shared_ptr<MemoryDataModel> stored;
    std::vector<NodeDataModel::DeclaredKey> keys;
};

class StoredValueKinds : public ::testing::Test
{
protected:
    // The example program with every node type it lacks added.
    void load(const char* program)
    {
        host.host.loadInstallation(examplePath("seam_welding_installation.json"));
        host.host.loadProgram(examplePath(program));
        nodes.clear();
        // Where a program lacks a node type, one stands at the end of the
        // first weld root, made as a user inserts it.
        const auto root = host.top()->getChildren().at(0);
        for (const auto& type :
            {serviceTypeName<MultiWeldProgramNodeService>(), serviceTypeName<WeldParametersProgramNodeService>(),
                serviceTypeName<IntersectionLineProgramNodeService>(), serviceTypeName<TransitionProgramNodeService>()})
            if (!holds(type))
                root->addChild(host.host.programModel()->getProgramNodeFactory()->createUserProgramNode(type));
        forEachNode(host.top(), [this](const std::shared_ptr<TreeNode>& tree) {
            const auto node = std::dynamic_pointer_cast<HostProgramNode>(tree->getProgramNode());
            const auto checked
                = node ? dynamic_cast<CheckedStoredValues*>(node->getProgramNodeContribution().get()) : nullptr;
            if (!checked)
                return;
            nodes.push_back({node->getTypeName(), node->getProgramNodeContribution(),
                std::dynamic_pointer_cast<MemoryDataModel>(node->dataModel()), checked->storedValues().declaredKeys()});
        });
        baseline = outcome();
    }

    bool holds(const std::string& type)
    {
        bool found = false;
        forEachNode(host.top(), [&](const std::shared_ptr<TreeNode>& tree) {
            found = found || tree->getProgramNode()->getTypeName() == type;
        });
        return found;
    }

    // The script the run would play, or its refusal.
    std::string script()
    {
        try {
            return ProgramRunner::prepare(host.host);
        } catch (const std::exception& refusal) {
            return std::string("refused: ") + refusal.what();
        }
    }

    // The script the run would play, or its refusal, and what every node
    // answers when asked whether it is defined.
    std::string outcome()
    {
        std::string told = script();
        forEachNode(host.top(), [&](const std::shared_ptr<TreeNode>& tree) {
            if (const auto node = tree->getProgramNode()->getProgramNodeContribution())
                told += "\n" + node->getTitle() + (node->isDefined() ? " is defined" : " is not defined");
        });
        return told;
    }

    // The outcome with `value` stored under the node's key, as a file holds
    // it (with `scriptOnly`, the script or its refusal alone), and the node's
    // title meanwhile (a title the node cannot read is its default one);
    // what the key held before is stored again after.
    std::pair<std::string, std::string> outcomeWith(
        const StoredNode& node, const std::string& key, const Value& value, bool scriptOnly = false)
    {
        const std::optional<Value> before = storedValue(*node.stored, key);
        node.stored->restore(key, value);
        const std::string told = scriptOnly ? script() : outcome();
        const std::string title = node.node->getTitle();
        node.stored->restore(key, before);
        return {told, title};
    }

    SpotHost host{true};
    std::vector<StoredNode> nodes;
    std::string baseline;
};

} // namespace

TEST_F(StoredValueKinds, AValueOfAnotherKindOrOutsideItsRangeIsReadExactlyOrRefusesTheProgramNamingNodeAndKey)
{
    std::set<std::string> types;
    std::size_t exact = 0;
    std::size_t refused = 0;
    std::size_t unread = 0;
    for (const char* program : {"seam_welding_program.json", "spot_welding_program.json"}) {
        SCOPED_TRACE(program);
        load(program);
        ASSERT_EQ(baseline.find("key '"), std::string::npos) << "the example holds no value of another kind";
        for (const StoredNode& node : nodes) {
            const auto* checked = dynamic_cast<const CheckedStoredValues*>(node.node.get());
            EXPECT_TRUE(checked->storedValues().storedProblems().empty())
                << node.node->getTitle() << ": the example holds what every key takes, those no script line reads too";
        }
        for (const StoredNode& node : nodes) {
            types.insert(node.type);
            for (const auto& [key, kind, rule, described, storeDefault] : node.keys) {
                SCOPED_TRACE(node.node->getTitle() + " " + key);
                if (const auto stored = storedValue(*node.stored, key)) {
                    for (const Value& same : exactlyTheSame(*stored)) {
                        SCOPED_TRACE(describe(same));
                        EXPECT_EQ(outcomeWith(node, key, same).first, baseline);
                        ++exact;
                    }
                }
                std::vector<Value> others = notOfTheKind(kind);
                for (const Value& outside : outsideTheRange(kind, rule))
                    others.push_back(outside);
                for (const Value& other : others) {
                    SCOPED_TRACE(describe(other));
                    if (!rule.readByScript()) {
                        EXPECT_EQ(outcomeWith(node, key, other, true).first, script());
                        ++unread;
                        continue;
                    }
                    const auto [told, title] = outcomeWith(node, key, other);
                    EXPECT_EQ(told.rfind("refused: the program cannot run: these nodes are not defined: ", 0), 0u)
                        << told;
                    EXPECT_NE(told.find(title + ": key '" + key + "' holds "), std::string::npos) << told;
                    ++refused;
                }
            }
        }
        EXPECT_EQ(outcome(), baseline) << "every key holds again what it held";
    }
    EXPECT_EQ(types.size(), 15u) << "every node type";
    std::printf("%zu node types, %zu values read exactly, %zu refused, %zu under keys no script line reads\n",
        types.size(), exact, refused, unread);
}
