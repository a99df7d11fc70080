#pragma once

#include "program_common/program_node_service_base.h"

class SpotProgramNodeContribution;
class SpotProgramNodeView;

/// The host's entry to the spot-weld point: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class SpotProgramNodeService : public ProgramNodeServiceBase<SpotProgramNodeContribution, SpotProgramNodeView>
{
public:
    SpotProgramNodeService();
    ~SpotProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
