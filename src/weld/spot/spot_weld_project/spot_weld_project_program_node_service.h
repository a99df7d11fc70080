#pragma once

#include "program_common/program_node_service_base.h"

class SpotWeldProjectProgramNodeContribution;
class SpotWeldProjectProgramNodeView;

/// The host's entry to the spot-weld project, a group of spot points and transitions: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class SpotWeldProjectProgramNodeService
    : public ProgramNodeServiceBase<SpotWeldProjectProgramNodeContribution, SpotWeldProjectProgramNodeView>
{
public:
    SpotWeldProjectProgramNodeService();
    ~SpotWeldProjectProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
