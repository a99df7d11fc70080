#include "pendant_session.h"

#include <algorithm>
#include <stdexcept>

#include "controller_io_mirror.h"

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
    // The nodes and screens first, while the services that made them are
    // registered. The installation asks its weld_agent to end as it goes;
    // the plug-in waits for that end (12 s at most) only as its services
    // go, last. Whatever else waits for the controller ends meanwhile.
    m_host.reset();
    m_ioMirror.reset();
    m_interaction.reset();
}

void PendantSession::startIoMirror()
{
    // A mirror still ending (a window before) goes first: one session
    // with the controller for it at a time.
    m_ioMirror.reset();
    m_ioMirror = std::make_unique<ControllerIoMirror>(ControllerLink::Settings::fromEnvironment(), m_host->ioModel());
}

void PendantSession::stopIoMirror()
{
    if (m_ioMirror)
        m_ioMirror->stop();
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
