#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "controller_credentials.h"

namespace tesk::velk_sdk {
class RpcClient;
}

namespace weld_agent {

// The whole switch-off of a welder that weld_agent stops driving (another
// controller, its end) handed to that welder's controller in one request:
// the offs in the order given, then the logout of the session they ran in,
// behind a login where the client holds none (and a new connection where it
// has none). The controller carries it out when it gets to it, whether
// weld_agent still waits for the answer, has moved on or has ended: one that
// is slow, or stands still for a while, still switches its welder off and
// ends the session once it goes on.
class SwitchOffHandover
{
public:
    using Clock = std::chrono::steady_clock;

    // `ip` and `port`: where the controller is, for a client that holds no
    // connection.
    SwitchOffHandover(tesk::velk_sdk::RpcClient& client, ControllerCredentials credentials, std::string ip, int port);

    // Hands the offs over, then the logout; with no offs, only the logout
    // of a session the client holds. A connection it makes is given up at
    // the deadline. False when nothing went: no connection could be made,
    // or there was nothing to end.
    bool handOver(const std::vector<std::string>& offs, Clock::time_point deadline = Clock::time_point::max());
    // Reads the answer until it has come or the deadline; true once nothing
    // more will come (answered, or lost with the connection).
    bool await(Clock::time_point deadline);
    // A login that was under way when the switch-off was handed over (one
    // given up by its caller), answered since, left the client a session of
    // its own: its logout is handed over now. True when it was.
    bool handOverLateLogout();

    // Each off handed over with its code as it stands: 0 taken;
    // RequestTimeout not answered yet (the controller may still take it);
    // NotConnected lost with the connection, or not sent; else the
    // controller's refusal (no such output: nothing to switch off).
    const std::map<std::string, int>& offs() const { return offs_; }
    // Every off was answered by the controller: taken, or refused as one
    // it holds no output for (nothing to switch off there).
    bool offsSettled() const;
    // The offs handed over that are still owed, in their order.
    std::vector<std::string> offsOwed() const;
    // The controller answered, but it no longer knew the session the offs
    // were sent in (it was restarted, say): they are to go again behind a
    // login of their own.
    bool sessionLost() const;
    // The request, or the connection it went on, was lost: it is to be
    // handed over again.
    bool lost() const;
    // The session the switch-off ran in has ended.
    bool loggedOut() const;

private:
    enum class Step { Hello, Login, Off, Logout };
    struct Sent
    {
        Step step;
        std::string signal;
    };
    static bool settles(int code);
    // Collects the steps while the client hands over.
    void collect(const std::vector<std::string>& offs);
    bool collected(Step step, const std::string& signal, int code);

    tesk::velk_sdk::RpcClient& client_;
    const ControllerCredentials credentials_;
    const std::string ip_;
    const int port_;
    std::vector<Sent> sent_;
    std::vector<int> codes_;
    std::map<std::string, int> offs_;
    // The offs handed over, in the order they went.
    std::vector<std::string> offOrder_;
    bool ownLogin_ = false;
    // Only a late login's logout is awaited.
    bool lateLogout_ = false;
    bool loggedOut_ = false;
};

} // namespace weld_agent
