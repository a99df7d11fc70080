#pragma once

#include <memory>
#include <string>
#include <vector>

#include "velk_sdk/velk_api.h"

namespace tesk {
namespace common_interface {
class RpcChannel;
}

namespace velk_sdk {

// A client connection to the robot controller (JSON-RPC over HTTP).
//
// connect, login, logout and disconnect answer 0 or a negative
// common_interface::ErrorCode (ConnectionDenied when the controller cannot
// be reached, VersionMismatch when it speaks another version, LoginFailed)
// and never throw. Requests made through the interfaces obtained from it
// throw common_interface::VelkException when they fail, except the calls
// that answer a result code, which answer the failure's code. Only controllers on the
// local machine can be reached. One client may be used from several threads.
//
// The controller takes a client's requests in the order they were made: a
// request not answered within the time-out fails with RequestTimeout, yet
// stays under way, and the next request goes out only after its answer
// (waiting for it within its own time-out, else failing unsent). A login
// answered so late still logs the client in: hasLogined() and logout() wait
// for it, and connect() logs it out before it connects anew.
class RpcClient : public common_interface::VelkApi
{
public:
    // `flags` is reserved for connection options; 0 is the default.
    explicit RpcClient(int flags = 0);
    ~RpcClient() override;

    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    int connect(const std::string& ip, int port);
    int disconnect();
    // True while the controller answers; a lost controller reads false.
    bool hasConnected();

    int login(const std::string& user, const std::string& password);
    int logout();
    // True while the controller holds this client's login; a restarted
    // controller reads false.
    bool hasLogined();

    // Time-out of every later request, in milliseconds (at least 1).
    int setRequestTimeout(int milliseconds);

    // handOver(true): the requests made from now on (connect(), login(),
    // logout() and the calls of the interfaces obtained from this client)
    // are collected instead of sent, for a client that must be done within
    // a time while the controller may be slow or stopped: each answers
    // RequestTimeout (or throws it) at once. handOver(false) hands them to
    // the controller together, as one batch, on the one connection behind
    // the requests under way. The controller carries them out in order when
    // it gets to them, whether the client still waits for them or has gone.
    // A login among them makes the session of the calls after it (the
    // client does not take it: hand its logout over behind them); connect()
    // among them (before any other) opens a new connection at once, within
    // the time-out, answering ConnectionDenied when it cannot, and puts the
    // handshake first. A call that needs a login while the client holds none
    // and none is collected before it answers NotLoggedIn and is not
    // collected; a login under way is not waited for, but by a logout that
    // has no other session to end (the login's answer brings the session
    // it ends). handOver(false): later requests wait for their answers
    // again.
    void handOver(bool on);
    // Waits up to `timeoutMs` for the answers to the requests handed over
    // since handOver(true), then answers the result code of each, in the
    // order they were made: 0 or the controller's code, RequestTimeout for
    // one whose answer has not come (the controller may still take it),
    // NotConnected for one lost with its connection, or not sent for want
    // of one.
    std::vector<int> awaitHandedOver(int timeoutMs);

    common_interface::MathPtr getMath() override;
    std::vector<std::string> getRobotNames() override;
    common_interface::RobotInterfacePtr getRobotInterface(const std::string& name) override;
    common_interface::RuntimeMachinePtr getRuntimeMachine() override;
    common_interface::RegisterControlPtr getRegisterControl() override;

private:
    std::shared_ptr<common_interface::RpcChannel> channel_;
    common_interface::MathPtr math_;
};

using RpcClientPtr = std::shared_ptr<RpcClient>;

} // namespace velk_sdk
} // namespace tesk
