#pragma once

// Small node types for exercising the reference host on its own: a node
// writes one comment line with its label and then its children, one level
// deeper, and, with its key "closed" set, a comment line after them.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <velk_scope/program_node_service.h>

namespace velk_scope_test {

using namespace tesk::velk_scope;

struct TestNodeService;

class TestNode : public ProgramNodeContribution
{
public:
    TestNode(std::shared_ptr<ProgramApiProvider> api, std::shared_ptr<DataModel> model,
        std::shared_ptr<ProgramCreationContext> context, TestNodeService& service);

    void openView() override { }
    void closeView() override { }
    std::string getTitle() override { return m_model->get("label", std::string()); }
    bool isDefined() override
    {
        note("asked ");
        return m_model->get("defined", true);
    }
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
        note("wrote ");
        writer->appendLine("-- " + getTitle());
        writer->increaseIndent();
        writer->writeChildren();
        writer->decreaseIndent();
        if (m_model->get("closed", false))
            writer->appendLine("-- end " + getTitle());
    }

    std::shared_ptr<ProgramApiProvider> api() const { return m_api; }
    std::shared_ptr<DataModel> model() const { return m_model; }
    ProgramCreationContext::NodeCreationType creationType() const { return m_creationType; }
    // The tree node the constructor got for itself; empty when it asked for none.
    std::shared_ptr<TreeNode> treeNodeSeenInConstructor() const { return m_treeInConstructor; }

private:
    void note(const std::string& what)
    {
        if (m_journal)
            m_journal->push_back(what + getTitle());
    }

    std::shared_ptr<ProgramApiProvider> m_api;
    std::shared_ptr<DataModel> m_model;
    std::shared_ptr<std::vector<std::string>> m_journal;
    ProgramCreationContext::NodeCreationType m_creationType;
    std::shared_ptr<TreeNode> m_treeInConstructor;
};

struct TestNodeService : ProgramNodeService
{
    explicit TestNodeService(std::string id, std::vector<std::string> childTypesWhenNew = {})
        : id(std::move(id))
        , childTypesWhenNew(std::move(childTypesWhenNew))
    { }

    std::string getId() override { return id; }
    std::string getTitle() override { return id; }
    std::string getIcon() override { return "img:test.png"; }
    void configureContribution(std::shared_ptr<ProgramContributionConfiguration> configuration) override
    {
        configuration->setUserInsertable(userInsertable);
    }
    std::shared_ptr<ProgramNodeView> createView(std::shared_ptr<ViewApiProvider>) override { return nullptr; }
    std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider> api,
        std::shared_ptr<ProgramNodeView>, std::shared_ptr<DataModel> model,
        std::shared_ptr<ProgramCreationContext> context) override
    {
        return std::make_shared<TestNode>(api, model, context, *this);
    }

    std::string id;
    std::vector<std::string> childTypesWhenNew;
    bool userInsertable = true;
    bool throwAfterChildren = false;
    int made = 0;
    // Where the nodes note, in order, when they are asked whether they are
    // defined and when they write; none when empty.
    std::shared_ptr<std::vector<std::string>> journal;
};

inline TestNode::TestNode(std::shared_ptr<ProgramApiProvider> api, std::shared_ptr<DataModel> model,
    std::shared_ptr<ProgramCreationContext> context, TestNodeService& service)
    : m_api(std::move(api))
    , m_model(std::move(model))
    , m_journal(service.journal)
    , m_creationType(context->getNodeCreationType())
{
    const int number = service.made++;
    if (m_creationType != ProgramCreationContext::NEW)
        return;
    m_model->set("label", service.id + "_" + std::to_string(number));
    if (service.childTypesWhenNew.empty() && !service.throwAfterChildren)
        return;
    // Default children go below the node before anyone has placed it.
    auto programModel = m_api->getProgramApi()->getProgramModel();
    m_treeInConstructor = programModel->getTreeNode(this);
    for (const auto& type : service.childTypesWhenNew)
        m_treeInConstructor->addChild(programModel->getProgramNodeFactory()->createUserProgramNode(type));
    if (service.throwAfterChildren)
        throw std::runtime_error("node refused to be built");
}

} // namespace velk_scope_test
