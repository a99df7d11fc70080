#pragma once

#include "program_common/program_node_service_base.h"

class BindProgramNodeContribution;
class BindProgramNodeView;

/// The host's entry to the bind point, a pair of which ends the arc and strikes it again: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class BindProgramNodeService : public ProgramNodeServiceBase<BindProgramNodeContribution, BindProgramNodeView>
{
public:
    BindProgramNodeService();
    ~BindProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
