/*
 * Fills the login's two fields from the environment, each with its own fallback.
 */
#include "controller_credentials.h"

#include <cstdlib>

namespace weld_agent {
namespace {

std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // getenv() gives null for an unset variable, so that test precedes *value.
    return value && *value ? value : fallback;
}

} // namespace

ControllerCredentials ControllerCredentials::fromEnvironment()
{
    return {environmentOr("WELD_CONTROLLER_USER", "velk"), environmentOr("WELD_CONTROLLER_PASSWORD", "907185")};
}

} // namespace weld_agent
