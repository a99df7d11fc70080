#pragma once

#include "program_common/program_node_service_base.h"

class CircularProgramNodeContribution;
class CircularProgramNodeView;

/// The host's entry to the circular seam segment: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class CircularProgramNodeService
    : public ProgramNodeServiceBase<CircularProgramNodeContribution, CircularProgramNodeView>
{
public:
    CircularProgramNodeService();
    ~CircularProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
