#pragma once

#include <memory>

#include <velk_scope/system_api.h>
#include <velk_scope/user_interface_api.h>

namespace tesk::velk_scope {

// Handed to every view when a service creates it.
class ViewApiProvider
{
public:
    virtual ~ViewApiProvider() = default;

    virtual std::shared_ptr<SystemApi> getSystemApi() = 0;
    virtual std::shared_ptr<UserInterfaceApi> getUserInterfaceApi() = 0;
};

} // namespace tesk::velk_scope
