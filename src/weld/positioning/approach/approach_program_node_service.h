#pragma once

#include "program_common/program_node_service_base.h"

class ApproachProgramNodeContribution;
class ApproachProgramNodeView;

/// The host's entry to the approach point in front of a seam: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class ApproachProgramNodeService
    : public ProgramNodeServiceBase<ApproachProgramNodeContribution, ApproachProgramNodeView>
{
public:
    ApproachProgramNodeService();
    ~ApproachProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
