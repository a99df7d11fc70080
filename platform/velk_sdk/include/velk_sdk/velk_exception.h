#pragma once

#include <stdexcept>
#include <string>

namespace tesk {
namespace common_interface {

// Result codes shared by the client and the controller. 0 is success; the
// connection calls answer these codes, the other calls throw them inside a
// VelkException.
enum ErrorCode : int {
    Success = 0,
    NotConnected = -1, // no connection made, or it was lost
    InvalidParameter = -2, // argument refused by the controller
    RequestTimeout = -3, // no answer within the request time-out
    LoginFailed = -4, // user name or password refused
    NotLoggedIn = -5, // call refused before login
    UnknownName = -6, // no robot, signal or sensor of that name
    ProtocolError = -7, // the answer could not be understood
    ConnectionDenied = -8, // the controller could not be reached
    VersionMismatch = -15, // client and controller speak different versions
};

// The one exception type of the SDK: every failed request that does not
// answer a result code throws it, carrying one of the codes above.
class VelkException : public std::runtime_error
{
public:
    VelkException(int code, const std::string& message);

    int code() const noexcept { return code_; }

private:
    int code_;
};

} // namespace common_interface
} // namespace tesk
