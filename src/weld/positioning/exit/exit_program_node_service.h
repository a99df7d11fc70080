#pragma once

#include <velk_scope/program_node_service.h>

/// The host's entry to the exit point behind a seam: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class ExitProgramNodeService : public tesk::velk_scope::ProgramNodeService
{
public:
    ExitProgramNodeService() = default;
    ~ExitProgramNodeService() override = default;

    std::string getId() override;
    std::string getTitle() override;
    std::string getIcon() override;
    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
    std::shared_ptr<tesk::velk_scope::ProgramNodeView> createView(
        std::shared_ptr<tesk::velk_scope::ViewApiProvider> api) override;
    std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> createNode(
        std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<tesk::velk_scope::ProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context) override;
};
