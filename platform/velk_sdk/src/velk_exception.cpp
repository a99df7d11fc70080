/*
 * Pairs an integer error code with the message text that std::runtime_error keeps.
 */
#include "velk_sdk/velk_exception.h"

namespace tesk {
namespace common_interface {

VelkException::VelkException(int code, const std::string& message)
    : std::runtime_error(message)
    , code_(code)
{ }

} // namespace common_interface
} // namespace tesk
