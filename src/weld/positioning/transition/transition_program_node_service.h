#pragma once

#include "program_common/program_node_service_base.h"

class TransitionProgramNodeContribution;
class TransitionProgramNodeView;

/// The host's entry to the transition point between seams and spots: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class TransitionProgramNodeService
    : public ProgramNodeServiceBase<TransitionProgramNodeContribution, TransitionProgramNodeView>
{
public:
    TransitionProgramNodeService();
    ~TransitionProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
