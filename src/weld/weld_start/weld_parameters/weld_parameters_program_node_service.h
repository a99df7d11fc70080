#pragma once

#include "program_common/program_node_service_base.h"

class WeldParametersProgramNodeContribution;
class WeldParametersProgramNodeView;

/// The host's entry to the weld-parameters node, which reassigns the process values from its place on: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class WeldParametersProgramNodeService
    : public ProgramNodeServiceBase<WeldParametersProgramNodeContribution, WeldParametersProgramNodeView>
{
public:
    WeldParametersProgramNodeService();
    ~WeldParametersProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
