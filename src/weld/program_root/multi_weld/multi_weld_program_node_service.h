#pragma once

#include "program_common/program_node_service_base.h"

class MultiWeldProgramNodeContribution;
class MultiWeldProgramNodeView;

/// The host's entry to the multi-layer weld pass that a weld pattern inserts: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class MultiWeldProgramNodeService
    : public ProgramNodeServiceBase<MultiWeldProgramNodeContribution, MultiWeldProgramNodeView>
{
public:
    MultiWeldProgramNodeService();
    ~MultiWeldProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
