// The script writer's text: indentation of nested blocks, numbers, and the
// walk over the tree (installation first, then the program).

#include <gtest/gtest.h>

#include <velk_scope/script_text_writer.h>
#include <velk_scope/script_value_factory.h>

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
    const std::vector<std::pair<double, std::string>> cases = {
        {0.2, "sleep(0.2)"}, {1.0, "sleep(1)"}, {1.23456789, "sleep(1.23457)"}, {0.000001, "sleep(1e-06)"}};
    for (const auto& [seconds, line] : cases) {
        auto writer = std::make_shared<ScriptTextWriter>();
        writer->sleep(seconds);
        EXPECT_EQ(writer->lines(), std::vector<std::string>{line});
    }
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
    void openView() override {}
    void closeView() override {}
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
    void configureContribution(std::shared_ptr<InstallationContributionConfiguration>) override {}
    std::shared_ptr<InstallationNodeView> createView(std::shared_ptr<ViewApiProvider>) override { return nullptr; }
    std::shared_ptr<InstallationNodeContribution> createInstallationNode(std::shared_ptr<InstallationApiProvider>,
                                                                         std::shared_ptr<InstallationNodeView>,
                                                                         std::shared_ptr<DataModel>,
                                                                         std::shared_ptr<InstallationCreationContext>) override
    {
        return std::make_shared<InstallationWriting>();
    }
};

class ProgramScriptTest : public HostFixture
{
};

TEST_F(ProgramScriptTest, RunWritesInstallationThenTheTreeInOrderWithChildrenIndented)
{
    host.setInstallationNodeService("19InstallationService", std::make_shared<InstallationService>());
    host.createInstallation();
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

} // namespace
} // namespace velk_scope_test
