#pragma once

#include "program_common/program_node_service_base.h"

class IntersectionLineProgramNodeContribution;
class IntersectionLineProgramNodeView;

/// The host's entry to the intersection-line seam where two pipes meet: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class IntersectionLineProgramNodeService
    : public ProgramNodeServiceBase<IntersectionLineProgramNodeContribution, IntersectionLineProgramNodeView>
{
public:
    IntersectionLineProgramNodeService();
    ~IntersectionLineProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
