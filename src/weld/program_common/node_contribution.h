#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/undefined_reason.h>

#include "foundation/attribute.h"
#include "program_common/node_context.h"

// The base of every weld node's contribution: what lies around the node
// (its NodeContext) and the names the node types share, so that each
// contribution holds only what is its own.
class NodeContribution : public tesk::velk_scope::ProgramNodeContribution, public tesk::velk_scope::UndefinedReason
{
public:
    template <typename T>
    using Attribute = tesk::velk_scope::Attribute<T>;
    using KeyRule = tesk::velk_scope::KeyRule;
    using Writer = std::shared_ptr<tesk::velk_scope::ScriptWriter>;
    using Pose = std::vector<double>;
    using TreeNodePtr = NodeContext::TreeNodePtr;

    NodeContribution(const NodeContribution&) = delete;
    NodeContribution& operator=(const NodeContribution&) = delete;

    std::shared_ptr<tesk::velk_scope::UndoRedoManager> getUnRedoManagerPtr() const { return m_node.undoManager(); }
    // Empty when the host has no welding installation.
    std::shared_ptr<WeldInstallationNode> getInstall() const { return m_node.installation(); }
    const NodeContext& nodeContext() const { return m_node; }

    // The host opens the node's screen; a node without one shows nothing.
    void openView() override
    {
        if (m_openView)
            m_openView();
    }
    void closeView() override { }

    // A node is defined when it has nothing to say against running: one
    // check serves the host's isDefined() and the reason a refused run
    // gives, so the two never part.
    bool isDefined() final { return whyNotDefined().empty(); }
    // Why the node cannot run, for a person ("its end point is not
    // taught"); empty when it can. A node type with nothing to check keeps
    // this.
    std::string whyNotDefined() override { return std::string(); }

protected:
    explicit NodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api)
        : m_node(std::move(api), this)
    { }
    // A node with a screen of its own: the screen opens as the host asks.
    // The contribution keeps its screen; this only reaches it.
    template <typename View>
    NodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, const std::shared_ptr<View>& view)
        : NodeContribution(std::move(api))
    {
        m_openView = [screen = std::weak_ptr<View>(view)] {
            if (const auto open = screen.lock())
                open->openView();
        };
    }

    void record(const std::string& action, std::function<void()> change) const
    {
        m_node.record(action, std::move(change));
    }

    NodeContext m_node;

private:
    std::function<void()> m_openView;
};
