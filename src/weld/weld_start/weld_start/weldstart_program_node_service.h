#pragma once

#include "program_common/program_node_service_base.h"

class WeldStartProgramNodeContribution;
class WeldStartProgramNodeView;

/// The host's entry to the weld start, where a seam begins and the arc is struck: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class WeldStartProgramNodeService
    : public ProgramNodeServiceBase<WeldStartProgramNodeContribution, WeldStartProgramNodeView>
{
public:
    WeldStartProgramNodeService();
    ~WeldStartProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
