#pragma once

#include "program_common/program_node_service_base.h"

class WeldPatternsProgramNodeContribution;
class WeldPatternsProgramNodeView;

/// The host's entry to the weld pattern, one weld path under the weld program root: the type's identity, its insert rules, and its
/// screen and node. The class name matters: its run-time type name is the node
/// kind's identifier, which the registration and the other nodes use.
class WeldPatternsProgramNodeService
    : public ProgramNodeServiceBase<WeldPatternsProgramNodeContribution, WeldPatternsProgramNodeView>
{
public:
    WeldPatternsProgramNodeService();
    ~WeldPatternsProgramNodeService() override = default;

    void configureContribution(
        std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration) override;
};
