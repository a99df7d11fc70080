#include "pendant_session.h"

#include <algorithm>
#include <stdexcept>

PendantSession::PendantSession()
    : m_interaction(std::make_shared<ControllerUserInteraction>(
        ControllerLink::Settings::fromEnvironment(), m_host->keyboardManager(), m_host->systemApi()))
{
    // Screens may reach the robot interaction as soon as they are made, also
    // when no one will look at them (the headless commands).
    m_host->setUserInteraction(m_interaction);
}

PendantSession::~PendantSession()
{
    // The nodes and screens first, while the services that made them are registered.
    m_host.reset();
}

void PendantSession::load(const std::string& bundlePath)
{
    m_bundle.load(bundlePath);
    // Without an installation service the host says so when asked for the installation.
    if (auto installation = m_bundle.installationService())
        m_host->setInstallationNodeService(m_bundle.installationServiceName(), installation);
    for (const auto& [typeName, service] : m_bundle.programServices()) {
        m_host->registerProgramNodeService(typeName, service);
        m_registrationOrder.push_back(typeName);
    }
}

std::vector<tesk::velk_scope::ReferenceHost::ProgramNodeType> PendantSession::programNodeTypes() const
{
    std::vector<tesk::velk_scope::ReferenceHost::ProgramNodeType> types;
    try {
        types = m_host->programNodeTypes();
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("a program node service cannot describe its node type: ") + error.what());
    }
    const auto rank = [this](const std::string& typeName) {
        return std::find(m_registrationOrder.begin(), m_registrationOrder.end(), typeName)
            - m_registrationOrder.begin();
    };
    std::stable_sort(
        types.begin(), types.end(), [&](const auto& a, const auto& b) { return rank(a.typeName) < rank(b.typeName); });
    return types;
}
