/*
 * Lets a request be read from a string and its answer be appended to another, using the socket
 * only to look up addresses. Both strings belong to the caller and must outlive the stream. The
 * read position moves forward up to a fixed end, and the first final status line written is noted
 * on the way.
 */
#include "buffered_request_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace jsonrpccxx {
namespace {

void addressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

} // namespace

BufferedRequestStream::BufferedRequestStream(
    int socket, const std::string& received, std::size_t end, std::string& answer)
    : socket_(socket)
    , received_(received)
    , end_(std::min(end, received.size()))
    , answer_(answer)
{ }

bool BufferedRequestStream::is_readable() const
{
    return offset_ < end_;
}

ssize_t BufferedRequestStream::read(char* ptr, std::size_t size)
{
    // At the end this is 0, which tells the reader the stream is over. With 300 bytes received and
    // an end of 200, the last 100 are never handed out.
    const std::size_t n = std::min(size, end_ - offset_);
    std::memcpy(ptr, received_.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t BufferedRequestStream::write(const char* ptr, std::size_t size)
{
    // The library writes the status line first and by itself.
    static constexpr char kStatusLine[] = "HTTP/1.1 ";
    constexpr std::size_t kPrefix = sizeof kStatusLine - 1;
    if (status_ == 0 && size >= kPrefix + 3 && std::memcmp(ptr, kStatusLine, kPrefix) == 0) {
        const int status = std::atoi(std::string(ptr + kPrefix, 3).c_str());
        // A 100 is passed over, so the status stays 0 until the final answer's line comes.
        if (status != 100)
            status_ = status;
    }
    answer_.append(ptr, size);
    return static_cast<ssize_t>(size);
}

void BufferedRequestStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // If the lookup fails, as on a connection already gone, the address and port keep the caller's
    // values.
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

void BufferedRequestStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

} // namespace jsonrpccxx
