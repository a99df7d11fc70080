#pragma once

#include <velk_scope/installation_creation_context.h>
#include <velk_scope/program_creation_context.h>

namespace tesk::velk_scope {

// The creation context the reference host hands to a program node.
class FixedProgramCreationContext : public ProgramCreationContext
{
public:
    explicit FixedProgramCreationContext(NodeCreationType type)
        : m_type(type)
    { }
    NodeCreationType getNodeCreationType() const override { return m_type; }

private:
    NodeCreationType m_type;
};

// The creation context the reference host hands to the installation node.
class FixedInstallationCreationContext : public InstallationCreationContext
{
public:
    explicit FixedInstallationCreationContext(NodeCreationType type)
        : m_type(type)
    { }
    NodeCreationType getNodeCreationType() const override { return m_type; }

private:
    NodeCreationType m_type;
};

} // namespace tesk::velk_scope
