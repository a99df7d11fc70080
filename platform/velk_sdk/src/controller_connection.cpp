/*
 * Carries pipelined HTTP exchanges over a non-blocking IPv4 socket, with poll() bounding each wait
 * by the caller's deadline. send() only queues bytes; writeOut() and advance() push them out, and
 * advance() then collects input in received_ until answerComplete() can cut the oldest answer off
 * its front. Partial progress lives in the members, so a call that ran out of time can be
 * repeated. Errors end in close(), which drops the queued requests and partial answers but leaves
 * failure_ readable. open() has to come before send(), because it starts with that same close().
 */
#include "controller_connection.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tesk {
namespace common_interface {

namespace {

// The most that one recv() takes; a longer answer is gathered over several rounds of the loop in
// advance().
constexpr std::size_t kReadChunk = 16 * 1024;
// An answer's status line and headers; more is no answer of the controller.
constexpr std::size_t kMaxHead = 64 * 1024;

// Rounded up, so that a wait of a fraction of a millisecond is no spin.
int pollMilliseconds(ControllerConnection::Clock::time_point deadline)
{
    // The clamp comes before the cast: a passed deadline gives 0, not a negative number, which
    // poll() would take as no limit. With 0.3 ms left the result is 1, with 5 s left it is 1000,
    // so callers must loop and check the deadline themselves.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ControllerConnection::Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
}

// Compares without regard to case, since HTTP header names may come in either. The casts to
// unsigned char matter because tolower() is undefined for negative char values.
bool sameLetters(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    // Text of blanks alone must leave here, as substr() throws when given npos as its start.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

ControllerConnection::ControllerConnection(std::string host, int port)
    : host_(std::move(host))
    , port_(port)
{ }

ControllerConnection::~ControllerConnection()
{
    close();
}

// May be called repeatedly, as fd_ is -1 after the first time. status_, body_ and failure_ are
// left alone, so an answer or a reason can still be read once the connection is gone.
void ControllerConnection::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    forgetExchanges();
}

// What was under way on a connection is lost with it.
void ControllerConnection::forgetExchanges()
{
    outgoing_.clear();
    written_ = 0;
    lastRequestAt_ = 0;
    received_.clear();
    bodyStart_ = std::string::npos;
    bodyLength_ = std::string::npos;
    closeAfter_ = false;
    peerClosed_ = false;
}

// Returns false so that callers can write "return fail(...)". The message is built before close()
// runs, which keeps errno from being overwritten first.
bool ControllerConnection::fail(const std::string& why)
{
    failure_ = why;
    close();
    return false;
}

bool ControllerConnection::open(Clock::time_point deadline)
{
    close();
    failure_.clear();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    // inet_pton() reads dotted numbers only and looks up no names, so "localhost" is translated by
    // hand.
    const std::string ip = host_ == "localhost" ? "127.0.0.1" : host_;
    if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
        return fail("not an address of this machine: " + host_);
    // Non-blocking, so that connect() returns at once with EINPROGRESS and the wait can be held to
    // the deadline.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return fail(std::string("no socket: ") + std::strerror(errno));
    // A request goes out in one write; no delay for an acknowledgement.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS)
        return fail(std::string("connect: ") + std::strerror(errno));
    pollfd waiting{fd_, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&waiting, 1, pollMilliseconds(deadline));
        if (ready > 0)
            break;
        if (ready < 0 && errno != EINTR)
            return fail(std::string("connect: ") + std::strerror(errno));
        // Checked after the poll, so even a deadline already passed gets one look at the socket. A
        // signal or the end of a one-second slice simply goes round again.
        if (Clock::now() >= deadline)
            return fail("connect: no answer in time");
    }
    // The socket turns writable when the attempt ends, whether it succeeded or not; SO_ERROR tells
    // which.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0)
        return fail(std::string("connect: ") + std::strerror(error));
    return true;
}

bool ControllerConnection::alive() const
{
    if (fd_ < 0)
        return false;
    // Readable between exchanges: the controller closed it, or broke it
    // (nothing else comes unasked).
    pollfd probe{fd_, POLLIN, 0};
    return ::poll(&probe, 1, 0) == 0;
}

void ControllerConnection::send(std::string request)
{
    // The buffer is emptied only when all of it is out, so written_ stays a valid offset into it.
    if (written_ == outgoing_.size()) {
        outgoing_.clear();
        written_ = 0;
    }
    // With 300 bytes queued and 100 written, the new request begins at 300, and requestStarted()
    // stays false until written_ passes 300.
    lastRequestAt_ = outgoing_.size();
    outgoing_ += request;
    failure_.clear();
}

bool ControllerConnection::writeOut(Clock::time_point deadline)
{
    if (fd_ < 0) {
        failure_ = "not connected";
        return false;
    }
    bool failed = false;
    return writeRest(deadline, failed);
}

// Returns false both for a passed deadline and for a broken connection; `failed` tells them apart.
// After a deadline written_ marks where the next call resumes, so no byte is sent twice.
bool ControllerConnection::writeRest(Clock::time_point deadline, bool& failed)
{
    failed = false;
    while (written_ < outgoing_.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error code instead of a
        // SIGPIPE that would end the process.
        const ssize_t n
            = ::send(fd_, outgoing_.data() + written_, outgoing_.size() - written_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            written_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Clock::now() >= deadline)
                return false;
            pollfd waiting{fd_, POLLOUT, 0};
            if (::poll(&waiting, 1, pollMilliseconds(deadline)) < 0 && errno != EINTR) {
                failed = true;
                return fail(std::string("send: ") + std::strerror(errno));
            }
            continue;
        }
        failed = true;
        return fail(std::string("send: ") + (n < 0 ? std::strerror(errno) : "nothing sent"));
    }
    return true;
}

ControllerConnection::Step ControllerConnection::advance(Clock::time_point deadline)
{
    if (fd_ < 0) {
        failure_ = "not connected";
        return Step::Failed;
    }
    bool failed = false;
    if (!writeRest(deadline, failed))
        return failed ? Step::Failed : Step::Waiting;
    for (;;) {
        // Parsing comes before any read, since the previous recv() may have brought this answer
        // too. It also comes before the peerClosed_ check, because a body without a stated length
        // is complete only once the peer has closed.
        if (answerComplete()) {
            if (closeAfter_)
                close();
            return Step::Answered;
        }
        // failure_ is empty while a connection is open, so text found here was just set by
        // answerComplete().
        if (!failure_.empty()) {
            close();
            return Step::Failed;
        }
        if (peerClosed_) {
            fail("the controller closed the connection");
            return Step::Failed;
        }
        if (Clock::now() >= deadline)
            return Step::Waiting;
        pollfd waiting{fd_, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, pollMilliseconds(deadline));
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0) {
            fail(std::string("poll: ") + std::strerror(errno));
            return Step::Failed;
        }
        char chunk[kReadChunk];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            received_.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0)
            peerClosed_ = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            fail(std::string("recv: ") + std::strerror(errno));
            return Step::Failed;
        }
    }
}

bool ControllerConnection::answerComplete()
{
    while (bodyStart_ == std::string::npos) {
        const auto headEnd = received_.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (received_.size() > kMaxHead)
                failure_ = "the controller's answer has no end of its head";
            return false;
        }
        const std::string head = received_.substr(0, headEnd);
        // "HTTP/1.1 200 OK"
        const auto space = head.find(' ');
        if (head.compare(0, 5, "HTTP/") != 0 || space == std::string::npos) {
            failure_ = "the controller's answer is not HTTP";
            return false;
        }
        // In "HTTP/1.1 200 OK" the first space is at 8, and atoi() reads 200 from there and stops
        // at the next space.
        status_ = std::atoi(head.c_str() + space + 1);
        bool lengthStated = false;
        std::size_t at = head.find("\r\n");
        while (at != std::string::npos) {
            const std::size_t start = at + 2;
            const std::size_t end = head.find("\r\n", start);
            const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Moved on before the line is examined, so that the `continue` below cannot repeat the
            // same line.
            at = end;
            const auto colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string name = trimmed(line.substr(0, colon));
            const std::string value = trimmed(line.substr(colon + 1));
            if (sameLetters(name, "Content-Length")) {
                // Twelve digits at most keep stoull() from overflowing.
                if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 12) {
                    failure_ = "the controller's answer states no length: " + value;
                    return false;
                }
                bodyLength_ = static_cast<std::size_t>(std::stoull(value));
                lengthStated = true;
            } else if (sameLetters(name, "Transfer-Encoding") && !sameLetters(value, "identity")) {
                // A chunked body carries its own length marks; reading it as plain bytes would
                // lose the boundary to the next answer.
                failure_ = "the controller's answer is sent in a coding this client does not read: " + value;
                return false;
            } else if (sameLetters(name, "Connection") && sameLetters(value, "close")) {
                closeAfter_ = true;
            }
        }
        if (status_ >= 100 && status_ < 200) {
            // An interim answer ("100 Continue"): the real one follows.
            received_.erase(0, headEnd + 4);
            bodyLength_ = std::string::npos;
            closeAfter_ = false;
            continue;
        }
        // Setting bodyStart_ ends the loop and records that the head is done, so later calls wait
        // for the body without parsing it again.
        bodyStart_ = headEnd + 4;
        if (status_ == 204 || status_ == 304)
            bodyLength_ = 0;
        else if (!lengthStated)
            closeAfter_ = true; // the body runs to the end of the connection
    }
    std::size_t end = received_.size();
    if (bodyLength_ != std::string::npos) {
        if (received_.size() - bodyStart_ < bodyLength_)
            return false;
        // With the body starting at 104 and a length of 50, the answer ends at 154; if 200 bytes
        // are in, the last 46 stay for the next answer.
        end = bodyStart_ + bodyLength_;
    } else if (!peerClosed_) {
        return false;
    }
    body_ = received_.substr(bodyStart_, end - bodyStart_);
    // The answers to the requests behind it may have come with it.
    received_.erase(0, end);
    bodyStart_ = std::string::npos;
    bodyLength_ = std::string::npos;
    return true;
}

} // namespace common_interface
} // namespace tesk
