/*
 * Sends one JSON-RPC request at a time over HTTP and lets another thread end it early. The sending
 * thread marks the call as running and keeps a duplicate of its socket; a cut shuts that duplicate
 * down until the sender clears the mark. One mutex guards these flags and the socket number, and
 * is released during the HTTP exchange so that a cut can get in.
 */
#include "foundation/cuttable_weld_agent_connection.h"

#include <fcntl.h>
#include <httplib.h>
#include <jsonrpccxx/json_rpc_exception.h>
#include <sys/socket.h>
#include <unistd.h>

CuttableWeldAgentConnection::CuttableWeldAgentConnection(
    const std::string& host, int port, std::chrono::milliseconds timeout)
    : m_http(std::make_unique<httplib::Client>(host, port))
{
    m_http->set_tcp_nodelay(true);
    m_http->set_connection_timeout(timeout);
    m_http->set_read_timeout(timeout);
    m_http->set_write_timeout(timeout);
    // Made before it connects: a cut reaches a connection under way too.
    m_http->set_socket_options([this](int socket) { socketMade(socket); });
}

CuttableWeldAgentConnection::~CuttableWeldAgentConnection() = default;

std::string CuttableWeldAgentConnection::Send(const std::string& request)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lastCallReached = false;
        if (m_cut || m_calling)
            throw jsonrpccxx::JsonRpcException(jsonrpccxx::client_connector_error,
                m_cut ? "the connection to weld_agent was cut" : "a call to weld_agent is under way already");
        m_calling = true;
    }
    const httplib::Result reply = m_http->Post("/jsonrpc", request, "application/json");
    // A failed connect means nothing was sent; any other error, such as a read time-out, counts as
    // reached because the request may have arrived.
    const bool reached
        = reply || (reply.error() != httplib::Error::Connection && reply.error() != httplib::Error::ConnectionTimeout);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lastCallReached = reached;
    }
    // Must come before the throw below, or a waiting cut would never return.
    forgetSocket();
    if (!reply || reply->status != 200)
        throw jsonrpccxx::JsonRpcException(
            jsonrpccxx::client_connector_error, "client connector error, received status != 200");
    return reply->body;
}

void CuttableWeldAgentConnection::cut()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_cut = true;
    // A socket not made yet, or not yet connecting, takes no shutdown: it is
    // shut down again until the call has ended, which it then does at once.
    while (m_calling) {
        if (m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
        // Waiting releases the lock, which socketMade and forgetSocket need for the call to
        // progress and end.
        m_callEnded.wait_for(lock, std::chrono::milliseconds(5));
    }
}

bool CuttableWeldAgentConnection::wasCut() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cut;
}

bool CuttableWeldAgentConnection::lastCallReached() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lastCallReached;
}

void CuttableWeldAgentConnection::socketMade(int socket)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_socket >= 0)
        ::close(m_socket);
    // The duplicate refers to the same connection, so shutting it down also ends the client's
    // blocked read or write.
    m_socket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
}

void CuttableWeldAgentConnection::forgetSocket()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
        m_calling = false;
    }
    m_callEnded.notify_all();
}
