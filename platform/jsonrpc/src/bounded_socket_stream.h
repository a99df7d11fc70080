#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <httplib.h>

namespace jsonrpccxx {

// The HTTP library's view of one connection while a worker serves one
// request on it. It hands out at most `budget` bytes and waits for the
// client no later than `readDeadline`, so the library's readers, which stop
// neither at a size nor at a time of their own, cannot be fed without end.
// Bytes read past the request stay with the connection for the next one.
class BoundedSocketStream : public httplib::Stream
{
public:
    using Clock = std::chrono::steady_clock;

    BoundedSocketStream(int socket, std::string received, std::size_t budget, Clock::time_point readDeadline,
        std::chrono::milliseconds writeTime);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, std::size_t size) override;
    ssize_t write(const char* ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

    // True once the library asked for more than the budget, or the client
    // missed the deadline: what is left on the connection is not a request.
    bool spoiled() const { return spoiled_; }
    // The status of the answer written, 0 before one was; an interim
    // "100 Continue" does not count.
    int answeredStatus() const { return status_; }
    // The bytes received but not handed out.
    std::string takeUnread();

private:
    bool waitFor(short events, Clock::time_point deadline) const;
    bool fill();

    int socket_;
    std::string buffer_;
    std::size_t offset_ = 0;
    std::size_t budget_;
    Clock::time_point readDeadline_;
    std::chrono::milliseconds writeTime_;
    bool spoiled_ = false;
    int status_ = 0;
};

} // namespace jsonrpccxx
