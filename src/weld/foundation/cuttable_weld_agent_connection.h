#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <jsonrpccxx/iclient_connector.h>
#include <jsonrpccxx/json_rpc_client.h>

namespace httplib {
class Client;
}

// A connection of one caller's own to weld_agent whose call under way
// another thread can cut: the call then fails at once, and so does every
// later one. A caller that waits for weld_agent's answer (up to its answer
// time, beside a slow controller or a weld_agent that hangs) on a thread of
// its own is thereby ended at once when it is no longer wanted, and can be
// joined, rather than left running into the end of the process.
class CuttableWeldAgentConnection : public jsonrpccxx::IClientConnector
{
public:
    // Connecting, sending and the reply each wait up to `timeout`.
    CuttableWeldAgentConnection(const std::string& host, int port, std::chrono::milliseconds timeout);
    ~CuttableWeldAgentConnection() override;
    CuttableWeldAgentConnection(const CuttableWeldAgentConnection&) = delete;
    CuttableWeldAgentConnection& operator=(const CuttableWeldAgentConnection&) = delete;

    // One call at a time; throws JsonRpcException (client_connector_error)
    // when no reply came, also for a call cut.
    std::string Send(const std::string& request) override;
    jsonrpccxx::JsonRpcClient& client() { return m_client; }

    // Thread-safe. Returns once no call is under way any more.
    void cut();
    bool wasCut() const;
    // Whether the last call reached weld_agent: it was answered, or it was
    // sent and its answer did not come. A call that found nobody listening
    // did not (weld_agent carries out every call it got whole, answered or
    // not, so only such a call may be made again without being made twice).
    bool lastCallReached() const;

private:
    void socketMade(int socket);
    void forgetSocket();

    mutable std::mutex m_lock;
    std::condition_variable m_callEnded;
    bool m_cut = false;
    bool m_calling = false;
    bool m_lastCallReached = false;
    // A copy of the socket of the call under way, -1 for none: the client
    // closes its own once the call is over, and the number may then be
    // another's by the time a cut comes.
    int m_socket = -1;
    std::unique_ptr<httplib::Client> m_http;
    jsonrpccxx::JsonRpcClient m_client{*this, jsonrpccxx::version::v2};
};
