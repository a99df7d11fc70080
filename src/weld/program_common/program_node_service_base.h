#pragma once

#include <memory>

#include <velk_scope/program_node_service.h>

// What the service of every program-node type does alike: it tells the
// type's identity and makes the node's screen and the node with that screen.
// A type's own service names its identity and adds its insert rules, and
// keeps its own class name, which the host and the other nodes know the type
// by.
//
// The members are defined in program_node_service_base_impl.h, which
// only the type's own service source includes, with an explicit
// instantiation: whoever registers the services need not see the node's and
// the screen's classes.
template <class Contribution, class View>
class ProgramNodeServiceBase : public tesk::velk_scope::ProgramNodeService
{
public:
    // `id` is what the lists of allowed children name; `title` is shown
    // through the translation.
    ProgramNodeServiceBase(const char* id, const char* title, const char* icon = "img:node-comment.png");

    std::string getId() override;
    std::string getTitle() override;
    std::string getIcon() override;
    std::shared_ptr<tesk::velk_scope::ProgramNodeView> createView(
        std::shared_ptr<tesk::velk_scope::ViewApiProvider> api) override;
    std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> createNode(
        std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<tesk::velk_scope::ProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context) override;

private:
    const char* m_id;
    const char* m_title;
    const char* m_icon;
};
