#pragma once

#include <exception>
#include <string>

#include "agent_log.h"

namespace weld_agent {

// Runs one piece of work on the controller or the welder driver. Whatever it
// throws is logged and answered with the fallback: a failing controller or
// driver must never end the service.
template <typename R, typename Work>
R guarded(const char* operation, R fallback, Work&& work)
{
    try {
        return work();
    } catch (const std::exception& e) {
        WELD_AGENT_LOG(std::string(operation) + " failed: " + e.what());
    } catch (...) {
        WELD_AGENT_LOG(std::string(operation) + " failed");
    }
    return fallback;
}

} // namespace weld_agent
