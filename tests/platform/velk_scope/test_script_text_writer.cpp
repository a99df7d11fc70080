// The script writer's text: indentation of nested blocks, numbers, and the
// walk over the tree (installation first, then the program).

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <velk_scope/memory_feature_model.h>
#include <velk_scope/memory_variable_model.h>
#include <velk_scope/node_definedness.h>
#include <velk_scope/script_identifier.h>
#include <velk_scope/script_text_writer.h>
#include <velk_scope/script_value_factory.h>
#include <velk_scope/stored_feature.h>
#include <velk_scope/stored_variable.h>

#include "host_fixture.h"

namespace velk_scope_test {
namespace {

TEST(ScriptTextWriterTest, NestedBlocksIndentTwoBlanksPerLevel)
{
    auto writer = std::make_shared<ScriptTextWriter>();
    ScriptValueFactory values;
    writer->appendLine("t=thread(function()");
    writer->increaseIndent();
    writer->whileTrue();
    writer->ifCondition(values.createExpression(" not getStandardDigitalInput(arc_detection_port)"));
    writer->whileCondition(values.createExpression("count < on_arc_repeat_times"));
    writer->appendLine("count = count + 1");
    writer->end();
    writer->elseCondition();
    writer->sync();
    writer->end();
    writer->end();
    writer->decreaseIndent();
    writer->forCondition(3, 1);
    writer->appendLine("break");
    writer->end();

    EXPECT_EQ(writer->script(),
        "t=thread(function()\n"
        "  while true do\n"
        "    if  not getStandardDigitalInput(arc_detection_port) then\n"
        "      while count < on_arc_repeat_times do\n"
        "        count = count + 1\n"
        "      end\n"
        "    else\n"
        "      sync()\n"
        "    end\n"
        "  end\n"
        "for i = 1, 3, 1 do\n"
        "  break\n"
        "end\n");
    EXPECT_EQ(writer->indentLevel(), 0);
}

TEST(ScriptTextWriterTest, SleepWritesUpToSixSignificantDigits)
{
    const std::vector<std::pair<double, std::string>> cases
        = {{0.2, "sleep(0.2)"}, {1.0, "sleep(1)"}, {1.23456789, "sleep(1.23457)"}, {0.000001, "sleep(1e-06)"}};
    for (const auto& [seconds, line] : cases) {
        auto writer = std::make_shared<ScriptTextWriter>();
        writer->sleep(seconds);
        EXPECT_EQ(writer->lines(), std::vector<std::string>{line});
    }
}

TEST(ScriptTextWriterTest, TakingTheScriptHandsTheTextOverAndEmptiesTheWriter)
{
    auto writer = std::make_shared<ScriptTextWriter>();
    writer->whileTrue();
    writer->sync();
    writer->end();
    EXPECT_EQ(writer->lines(), (std::vector<std::string>{"while true do", "  sync()", "end"}));
    EXPECT_EQ(writer->takeScript(), "while true do\n  sync()\nend\n");
    EXPECT_TRUE(writer->lines().empty());
    EXPECT_EQ(writer->script(), "");
}

TEST(ScriptTextWriterTest, UnbalancedEndNeverIndentsBelowZero)
{
    auto writer = std::make_shared<ScriptTextWriter>();
    writer->end();
    writer->appendLine("x = 1");
    EXPECT_EQ(writer->script(), "end\nx = 1\n");
}

class InstallationWriting : public InstallationNodeContribution
{
public:
    void openView() override { }
    void closeView() override { }
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
        writer->appendLine("local arc_port = 1");
        writer->writeChildren(); // the installation has no children: nothing
    }
};

class InstallationService : public InstallationNodeService
{
public:
    std::string getTitle() override { return "weld"; }
    std::string getIcon() override { return "icon:node-planes.png"; }
    void configureContribution(std::shared_ptr<InstallationContributionConfiguration>) override { }
    std::shared_ptr<InstallationNodeView> createView(std::shared_ptr<ViewApiProvider>) override { return nullptr; }
    std::shared_ptr<InstallationNodeContribution> createInstallationNode(std::shared_ptr<InstallationApiProvider>,
        std::shared_ptr<InstallationNodeView>, std::shared_ptr<DataModel>,
        std::shared_ptr<InstallationCreationContext>) override
    {
        return std::make_shared<InstallationWriting>();
    }
};

// A host with an installation that writes one line.
class ProgramScriptTest : public HostFixture
{
protected:
    ProgramScriptTest()
    {
        host.setInstallationNodeService("19InstallationService", std::make_shared<InstallationService>());
        host.createInstallation();
    }
};

TEST_F(ProgramScriptTest, RunWritesInstallationThenTheTreeInOrderWithChildrenIndented)
{
    root()->addChild(make(kGrand));
    root()->addChild(make(kLeaf));

    EXPECT_EQ(host.generateScript(),
        "local arc_port = 1\n"
        "-- Grand_0\n"
        "  -- Parent_0\n"
        "    -- Leaf_0\n"
        "    -- Leaf_1\n"
        "-- Leaf_2\n");
}

// The check of a run asks each node while the script is written, right
// before its lines, so that a node answers while its parent's lines are
// being written; each node once, and a node the script did not reach (a
// suppressed one) when it is asked.
TEST_F(ProgramScriptTest, ForTheCheckOfARunEachNodeIsAskedOnceRightBeforeItWrites)
{
    auto journal = std::make_shared<std::vector<std::string>>();
    for (auto* service : {leaf.get(), parent.get(), grand.get()})
        service->journal = journal;
    const auto grandTree = root()->addChild(make(kGrand));
    const auto suppressed = root()->addChild(make(kLeaf));
    suppressed->setSuppressed(true);
    const auto leaf1 = grandTree->getChildren().at(0)->getChildren().at(1);
    const auto contribution
        = [](const std::shared_ptr<TreeNode>& node) { return node->getProgramNode()->getProgramNodeContribution(); };
    std::dynamic_pointer_cast<TestNode>(contribution(leaf1))->model()->set("defined", false);
    const std::string alone = host.generateScript();
    journal->clear();

    NodeDefinedness answers;
    EXPECT_EQ(host.generateScript(answers), alone);
    EXPECT_EQ(*journal,
        (std::vector<std::string>{"asked Grand_0", "wrote Grand_0", "asked Parent_0", "wrote Parent_0", "asked Leaf_0",
            "wrote Leaf_0", "asked Leaf_1", "wrote Leaf_1"}));

    journal->clear();
    EXPECT_FALSE(answers.isDefined(*contribution(leaf1)));
    EXPECT_TRUE(answers.isDefined(*contribution(grandTree)));
    EXPECT_TRUE(journal->empty()) << "asked again";
    EXPECT_TRUE(answers.isDefined(*contribution(suppressed)));
    EXPECT_EQ(*journal, std::vector<std::string>{"asked Leaf_2"});
}

// Each line of the script written last belongs to the node whose own
// generateScript() wrote it, whatever it wrote before or after its
// children; the host's declarations and the installation's lines belong to
// none, and a suppressed node, which writes nothing, to none either.
TEST_F(ProgramScriptTest, EachLineOfTheLastScriptNamesTheNodeThatWroteIt)
{
    host.featureModel()->addFeature(std::make_shared<StoredFeature>("Plane_1", std::vector<double>{0, 0, 0, 0, 0, 0}));
    const auto grandTree = root()->addChild(make(kGrand));
    root()->addChild(make(kLeaf));
    const auto parentTree = grandTree->getChildren().at(0);
    const auto model = [](const std::shared_ptr<TreeNode>& node) {
        return std::dynamic_pointer_cast<TestNode>(node->getProgramNode()->getProgramNodeContribution())->model();
    };
    model(grandTree)->set("closed", true);
    model(parentTree)->set("closed", true);
    parentTree->getChildren().at(1)->setSuppressed(true);
    const std::string script = host.generateScript();
    ASSERT_EQ(script,
        "Plane_1 = {0,0,0,0,0,0}\n"
        "local arc_port = 1\n"
        "-- Grand_0\n"
        "  -- Parent_0\n"
        "    -- Leaf_0\n"
        "  -- end Parent_0\n"
        "-- end Grand_0\n"
        "-- Leaf_2\n");

    const struct
    {
        int line;
        const char* node; // "" for none
    } cases[] = {{0, ""}, {1, ""}, {2, ""}, {3, "Grand_0"}, {4, "Parent_0"}, {5, "Leaf_0"}, {6, "Parent_0"},
        {7, "Grand_0"}, {8, "Leaf_2"}, {9, ""}};
    const auto lines = host.scriptLineNodes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto node = lines->nodeAt(c.line);
        EXPECT_EQ(node ? title(node) : std::string(), c.node);
    }

    // A script written later has lines of its own; the one a run holds stays.
    root()->removeChild(grandTree);
    EXPECT_NE(host.generateScript(), script);
    EXPECT_EQ(title(host.scriptLineNodes()->nodeAt(3)), "Leaf_2");
    EXPECT_EQ(title(lines->nodeAt(5)), "Leaf_0");
}

// The user's features, then the pose variables the host holds values for,
// are declared before the installation and the program use them.
TEST_F(ProgramScriptTest, UserFeaturesAndPoseVariablesAreDeclaredBeforeTheInstallationAndTheProgram)
{
    host.featureModel()->addFeature(
        std::make_shared<StoredFeature>("Plane_1", std::vector<double>{0.1, 0.2, 0.3, 0, 0, M_PI / 2}));
    // "Welding table" in Chinese: its script name is made of the code points.
    host.featureModel()->addFeature(std::make_shared<StoredFeature>(
        "\xe7\x84\x8a\xe6\x8e\xa5\xe5\x8f\xb0", std::vector<double>{-0.25, 0, 1e-07, 3.14159265358979323, 0, 0}));
    host.variableModel()->addVariable(
        std::make_shared<StoredVariable>("pv_1", std::vector<double>{0.05, 0, 0.2, 0, 0, M_PI}));
    root()->addChild(make(kLeaf));

    EXPECT_EQ(host.generateScript(),
        "Plane_1 = {0.1,0.2,0.3,0,0,1.5707963267949}\n"
        "u710au63a5u53f0 = {-0.25,0,1e-07,3.14159265358979,0,0}\n"
        "pv_1 = {0.05,0,0.2,0,0,3.14159265358979}\n"
        "local arc_port = 1\n"
        "-- Leaf_0\n");
}

// A variable is declared only where its name means it alone, with a pose
// for a value: never one that would take a feature's name, break the
// script, or name a frame nobody gave.
TEST(VariableDeclarationTest, OnlyPoseVariablesWithAUsableNameAndValueAreDeclared)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MemoryFeatureModel features;
    ASSERT_TRUE(features.addFeature(std::make_shared<StoredFeature>("Plane_1", std::vector<double>{1, 0, 0, 0, 0, 0})));
    MemoryVariableModel variables;
    const std::vector<std::shared_ptr<Variable>> added{
        std::make_shared<StoredVariable>("pv_1", std::vector<double>{1, 2, 3, 0, 0, 0}),
        std::make_shared<StoredVariable>("pv_2", Variable::POSE), // no value
        std::make_shared<StoredVariable>("count", Variable::NUMBER),
        std::make_shared<StoredVariable>("Plane_1", std::vector<double>{9, 9, 9, 0, 0, 0}), // the feature's name
        std::make_shared<StoredVariable>("Base", std::vector<double>{9, 9, 9, 0, 0, 0}),
        std::make_shared<StoredVariable>("end", std::vector<double>{1, 2, 3, 0, 0, 0}), // a word of the language
        std::make_shared<StoredVariable>("broken", std::vector<double>{1, 2, 3, 0, 0, nan}),
        std::make_shared<StoredVariable>("short", std::vector<double>{1, 2, 3}),
        std::make_shared<StoredVariable>("frame 2", std::vector<double>{1, 0, 0, 0, 0, 0}), // same script name
        std::make_shared<StoredVariable>("frameu202", std::vector<double>{2, 0, 0, 0, 0, 0}), // as this one
        std::make_shared<StoredVariable>("\xe7\x84\x8a", std::vector<double>{0, 0, 0.5, 0, 0, 0}),
    };
    for (const auto& variable : added)
        ASSERT_TRUE(variables.addVariable(variable)) << variable->getDisplayName();

    auto writer = std::make_shared<ScriptTextWriter>();
    writer->writeVariableDeclarations(variables, features);
    EXPECT_EQ(writer->lines(), (std::vector<std::string>{"pv_1 = {1,2,3,0,0,0}", "u710a = {0,0,0.5,0,0,0}"}));
}

// A feature that would break the script or name the wrong frame is left
// out; the others are still declared, each once.
TEST(FeatureDeclarationTest, OnlyFeaturesWithAUsableNameAndPoseAreDeclared)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MemoryFeatureModel model;
    const std::vector<std::pair<std::string, std::vector<double>>> features = {
        {"Plane_1", {1, 2, 3, 0, 0, 0}},
        {"1st plane", {1, 2, 3, 0, 0, 0}}, // starts with a digit
        {"end", {1, 2, 3, 0, 0, 0}}, // a word of the language
        {"Broken", {1, 2, 3, 0, 0, nan}}, // not a pose
        {"Short", {1, 2, 3}}, // not a pose
        {"Table 2", {1, 0, 0, 0, 0, 0}}, // same script name as the next: neither
        {"Tableu202", {2, 0, 0, 0, 0, 0}},
        {"Pipe = {0,0,0,0,0,0}\nabort()", {0.5, 0, 0, 0, 0, 0}},
    };
    for (const auto& [name, pose] : features)
        ASSERT_TRUE(model.addFeature(std::make_shared<StoredFeature>(name, pose))) << name;

    auto writer = std::make_shared<ScriptTextWriter>();
    writer->writeFeatureDeclarations(model);
    EXPECT_EQ(writer->lines(),
        (std::vector<std::string>{
            "Plane_1 = {1,2,3,0,0,0}", "Pipeu20u3du20u7b0u2c0u2c0u2c0u2c0u2c0u7duaabortu28u29 = {0.5,0,0,0,0,0}"}));
}

TEST(FeatureDeclarationTest, BaseAndToolAreNeverDeclared)
{
    MemoryFeatureModel model;
    auto writer = std::make_shared<ScriptTextWriter>();
    writer->writeFeatureDeclarations(model);
    EXPECT_TRUE(writer->lines().empty());
}

TEST(ScriptIdentifierTest, NamesBecomeIdentifiers)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Plane_1", "Plane_1"},
        {"Safe Point", "Safeu20Point"},
        {"\xe7\x84\x8a", "u710a"}, // CJK ideograph
        {"\xed\x95\x9c", "ud55c"}, // Hangul syllable
        {"", ""},
    };
    for (const auto& [name, identifier] : cases)
        EXPECT_EQ(ScriptIdentifier::fromName(name), identifier) << name;

    const std::vector<std::pair<std::string, bool>> declarable = {{"Plane_1", true}, {"_x", true}, {"u710a", true},
        {"", false}, {"1a", false}, {"end", false}, {"nil", false}, {"a b", false}, {"ends", true}};
    for (const auto& [identifier, ok] : declarable)
        EXPECT_EQ(ScriptIdentifier::isDeclarable(identifier), ok) << identifier;
}

} // namespace
} // namespace velk_scope_test
