#pragma once

#include <cstddef>
#include <string>

#include <httplib.h>

namespace jsonrpccxx {

// The HTTP library's view of one connection while a worker serves one
// request on it: the request, received whole by the poll loop, is read from
// memory, and the answer is gathered in memory for the connection to send.
// The library therefore never waits for a client, neither for a byte of its
// request nor for room to write the answer.
class BufferedRequestStream : public httplib::Stream
{
public:
    // Hands out received[0, end) and then the end of the stream.
    BufferedRequestStream(int socket, const std::string& received, std::size_t end, std::string& answer);

    bool is_readable() const override;
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, std::size_t size) override;
    ssize_t write(const char* ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

    // The status of the answer written, 0 before one was; an interim
    // "100 Continue" does not count.
    int answeredStatus() const { return status_; }

private:
    int socket_;
    const std::string& received_;
    std::size_t offset_ = 0;
    std::size_t end_;
    std::string& answer_;
    int status_ = 0;
};

} // namespace jsonrpccxx
