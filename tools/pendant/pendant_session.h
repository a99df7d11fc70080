#pragma once

#include <string>
#include <vector>

#include <velk_scope/reference_host.h>

#include "bundle_services.h"
#include "controller_user_interaction.h"

class ControllerIoMirror;

// The plug-in loaded through the bundle framework and its services handed to
// the reference host. Shared by the headless commands and the window.
class PendantSession
{
public:
    PendantSession();
    ~PendantSession();

    PendantSession(const PendantSession&) = delete;
    PendantSession& operator=(const PendantSession&) = delete;

    // Loads the bundle and registers its services with the host. Throws
    // std::runtime_error with a message for the user.
    void load(const std::string& bundlePath);

    BundleServices& bundle() { return m_bundle; }
    tesk::velk_scope::ReferenceHost& host() { return *m_host; }
    // The robot interaction the host hands to every screen, backed by the controller.
    ControllerUserInteraction& interaction() { return *m_interaction; }

    // Mirrors the controller's digital I/O into the host's I/O model
    // (ControllerIoMirror) while a window shows the screens that read it.
    void startIoMirror();
    // Asks the mirror to end and returns at once. Its request under way
    // and its logout take as long as the controller does, so the session
    // waits for them only as it ends, once weld_agent has been asked to
    // end too: both then end side by side.
    void stopIoMirror();

    // The program-node types in the order the bundle registered them. Throws
    // std::runtime_error when a service cannot describe its type.
    std::vector<tesk::velk_scope::ReferenceHost::ProgramNodeType> programNodeTypes() const;

private:
    // Declared first so that it goes last: the host's nodes run bundle code.
    BundleServices m_bundle;
    std::unique_ptr<tesk::velk_scope::ReferenceHost> m_host = std::make_unique<tesk::velk_scope::ReferenceHost>();
    std::shared_ptr<ControllerUserInteraction> m_interaction;
    std::unique_ptr<ControllerIoMirror> m_ioMirror;
    std::vector<std::string> m_registrationOrder;
};
