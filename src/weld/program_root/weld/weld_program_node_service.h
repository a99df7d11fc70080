#pragma once

#include "program_common/program_node_service_base.h"

class WeldProgramNodeContribution;
class WeldProgramNodeView;

/// The host's entry to the weld program root, the node a user inserts to begin a welding program: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class WeldProgramNodeService : public ProgramNodeServiceBase<WeldProgramNodeContribution, WeldProgramNodeView>
{
public:
    WeldProgramNodeService();
    ~WeldProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
