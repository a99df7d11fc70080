/*
 * Leads a view to the host's UserInteraction, and through it to the keyboards.
 */
#pragma once

#include <memory>

#include <velk_scope/user_interaction.h>

namespace tesk::velk_scope {

class UserInterfaceApi
{
public:
    virtual ~UserInterfaceApi() = default;

    virtual std::shared_ptr<UserInteraction> getUserInteraction() = 0;
};

} // namespace tesk::velk_scope
