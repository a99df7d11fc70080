/*
 * One object answers both as the view API provider and as the user interface API, so the path from
 * provider to user interaction stays within it. The system settings are fixed at construction,
 * while the interaction can be exchanged later.
 */
#pragma once

#include <memory>

#include <velk_scope/system_api.h>
#include <velk_scope/user_interface_api.h>
#include <velk_scope/view_api_provider.h>

namespace tesk::velk_scope {

// The view API of the reference host: its system settings and the user
// interaction that the application plugs in.
class ReferenceViewApi : public ViewApiProvider,
                         public UserInterfaceApi,
                         public std::enable_shared_from_this<ReferenceViewApi>
{
public:
    ReferenceViewApi(std::shared_ptr<SystemApi> system, std::shared_ptr<UserInteraction> interaction)
        : m_system(std::move(system))
        , m_interaction(std::move(interaction))
    { }

    std::shared_ptr<SystemApi> getSystemApi() override { return m_system; }
    std::shared_ptr<UserInterfaceApi> getUserInterfaceApi() override { return shared_from_this(); }
    std::shared_ptr<UserInteraction> getUserInteraction() override { return m_interaction; }

    // Takes effect from the next getUserInteraction() call; a caller that kept the pointer from an
    // earlier call still holds the previous interaction.
    void setUserInteraction(std::shared_ptr<UserInteraction> interaction) { m_interaction = std::move(interaction); }

private:
    std::shared_ptr<SystemApi> m_system;
    std::shared_ptr<UserInteraction> m_interaction;
};

} // namespace tesk::velk_scope
