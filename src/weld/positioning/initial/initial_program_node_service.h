#pragma once

#include "program_common/program_node_service_base.h"

class InitialProgramNodeContribution;
class InitialProgramNodeView;

/// The host's entry to the safe point at the start of a weld program: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class InitialProgramNodeService : public ProgramNodeServiceBase<InitialProgramNodeContribution, InitialProgramNodeView>
{
public:
    InitialProgramNodeService();
    ~InitialProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
