#include "jsonrpccxx/polled_http_server.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bounded_socket_stream.h"
#include "http_request_processor.h"

namespace jsonrpccxx {

using Clock = std::chrono::steady_clock;

struct PolledHttpServer::Connection
{
    explicit Connection(int socket)
        : fd(socket)
    { }
    ~Connection() { ::close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    // Received and not yet served: the headers being gathered, and whatever
    // the client sent after them.
    std::string pending;
    // Where the search for the end of the headers goes on.
    std::size_t scanned = 0;
    // Just past the blank line that ends the headers, once it is in.
    std::size_t headerEnd = 0;
    bool inRequest = false;
    Clock::time_point deadline;
    std::size_t served = 0;
};

namespace {

constexpr char kHeaderEnd[] = "\r\n\r\n";
constexpr std::chrono::milliseconds kAcceptPause{100};

// Answers that need neither the library nor the request's body; the
// connection is closed after them.
constexpr char kHeadersTooLarge[]
    = "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char kEncodingRefused[]
    = "HTTP/1.1 415 Unsupported Media Type\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

void sendBestEffort(int fd, const char* text)
{
    (void)!::send(fd, text, std::char_traits<char>::length(text), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A compressed body is decoded by the library without any bound, so none is
// taken: this service's clients send plain JSON.
bool hasContentCoding(const std::string& headers)
{
    const std::string lower = lowerCase(headers);
    for (std::size_t at = lower.find("\ncontent-encoding:"); at != std::string::npos;
         at = lower.find("\ncontent-encoding:", at + 1)) {
        std::size_t value = at + std::char_traits<char>::length("\ncontent-encoding:");
        const std::size_t end = lower.find('\r', value);
        while (value < end && (lower[value] == ' ' || lower[value] == '\t'))
            ++value;
        if (lower.compare(value, end - value, "identity") != 0)
            return true;
    }
    return false;
}

bool isUnreadable(int status)
{
    return status == 400 || status == 413 || status == 414 || status == 431;
}

// Rounded up: a wait of a fraction of a millisecond is no wait at all
// for poll(), and asking again at once would spin.
int milliseconds(Clock::duration d)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 1000));
}

} // namespace

PolledHttpServer::PolledHttpServer(HttpServingLimits limits)
    : limits_(limits)
    , processor_(std::make_unique<HttpRequestProcessor>())
{
    processor_->set_payload_max_length(limits_.maxBodyBytes);
    processor_->set_keep_alive_max_count(limits_.keepAliveRequests);
    processor_->set_keep_alive_timeout(
        std::max<std::time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveTime).count()));
}

PolledHttpServer::~PolledHttpServer()
{
    stop();
}

httplib::Server& PolledHttpServer::routes()
{
    return *processor_;
}

bool PolledHttpServer::bind(const std::string& host, int port)
{
    if (listenFd_ >= 0)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Address reuse only: SO_REUSEPORT would let a second process bind the
    // same port and take half the calls.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0
        || ::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
    listenFd_ = fd;
    return true;
}

void PolledHttpServer::start()
{
    if (listenFd_ < 0 || loop_.joinable())
        return;
    stopping_ = false;
    running_ = true;
    workers_ = std::make_unique<httplib::ThreadPool>(std::max<std::size_t>(1, limits_.workers));
    loop_ = std::thread([this] { loop(); });
}

void PolledHttpServer::stop()
{
    stopping_ = true;
    wake();
    if (loop_.joinable())
        loop_.join();
    // Requests under way finish; their connections are closed, not kept.
    if (workers_) {
        workers_->shutdown();
        workers_.reset();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        returned_.clear();
    }
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    stopped_.notify_all();
}

void PolledHttpServer::waitUntilStopped()
{
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [this] { return !running_; });
}

void PolledHttpServer::wake()
{
    if (wakeFds_[1] >= 0) {
        const char byte = 0;
        (void)!::write(wakeFds_[1], &byte, 1);
    }
}

void PolledHttpServer::loop()
{
    std::vector<ConnectionPtr> waiting;
    auto acceptPausedUntil = Clock::time_point();
    while (!stopping_) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& connection : returned_)
                waiting.push_back(std::move(connection));
            returned_.clear();
        }

        auto now = Clock::now();
        const bool accepting = now >= acceptPausedUntil;
        auto wakeAt = accepting ? now + std::chrono::seconds(1) : acceptPausedUntil;
        std::vector<pollfd> fds{{wakeFds_[0], POLLIN, 0}, {accepting ? listenFd_ : -1, POLLIN, 0}};
        for (const auto& connection : waiting) {
            fds.push_back({connection->fd, POLLIN, 0});
            wakeAt = std::min(wakeAt, connection->deadline);
        }
        if (::poll(fds.data(), fds.size(), milliseconds(wakeAt - now)) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            char drain[64];
            while (::read(wakeFds_[0], drain, sizeof drain) > 0) { }
        }
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (!fds[i + 2].revents)
                continue;
            if (!receive(*waiting[i]))
                waiting[i].reset();
            else if (waiting[i]->headerEnd)
                dispatch(std::move(waiting[i]));
        }
        now = Clock::now();
        for (auto& connection : waiting) {
            if (connection && connection->deadline <= now)
                connection.reset();
        }
        waiting.erase(std::remove(waiting.begin(), waiting.end(), nullptr), waiting.end());
        // Out of descriptors with none to free, the pending connection
        // stays in the backlog; asking again at once would spin.
        if (fds[1].revents && !acceptWaiting(waiting))
            acceptPausedUntil = Clock::now() + kAcceptPause;
    }
}

// Takes every connection in the backlog. Over the limit, or out of
// descriptors, the waiting connection nearest its deadline makes room: a new
// caller is never locked out by idle ones. False when out of descriptors
// with no connection left to close.
bool PolledHttpServer::acceptWaiting(std::vector<ConnectionPtr>& waiting)
{
    for (;;) {
        if (waiting.size() + busy_ >= limits_.maxConnections && !waiting.empty()) {
            const auto oldest = std::min_element(waiting.begin(), waiting.end(),
                [](const ConnectionPtr& a, const ConnectionPtr& b) { return a->deadline < b->deadline; });
            waiting.erase(oldest);
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EMFILE && errno != ENFILE)
                return true;
            if (waiting.empty())
                return false;
            waiting.erase(waiting.begin());
            continue;
        }
        if (waiting.size() + busy_ >= limits_.maxConnections) {
            ::close(fd); // every connection is being served
            continue;
        }
        ++accepted_;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto connection = std::make_unique<Connection>(fd);
        connection->deadline = Clock::now() + limits_.keepAliveTime;
        waiting.push_back(std::move(connection));
    }
}

// Reads what the client sent so far; false when the connection is to be
// closed (the client left, or its headers outgrew the limit).
bool PolledHttpServer::receive(Connection& connection)
{
    for (;;) {
        if (!connection.pending.empty() && !connection.inRequest) {
            connection.inRequest = true;
            connection.deadline = Clock::now() + limits_.requestTime;
        }
        const std::size_t end = connection.pending.find(kHeaderEnd, connection.scanned);
        if (end != std::string::npos) {
            connection.headerEnd = end + 4;
            return true;
        }
        connection.scanned = connection.pending.size() < 3 ? 0 : connection.pending.size() - 3;
        if (connection.pending.size() > limits_.maxHeaderBytes) {
            sendBestEffort(connection.fd, kHeadersTooLarge);
            return false;
        }
        char chunk[16 * 1024];
        const ssize_t n = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            connection.pending.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void PolledHttpServer::dispatch(ConnectionPtr connection)
{
    ++busy_;
    auto* raw = connection.release();
    workers_->enqueue([this, raw] { serve(ConnectionPtr(raw)); });
}

// A client that calls again at once is served by the same worker: handing
// its connection to the poll loop and back would cost two wake-ups a request.
void PolledHttpServer::serve(ConnectionPtr connection)
{
    while (answer(*connection)) {
        const NextRequest next = awaitNextRequest(*connection);
        if (next == NextRequest::Closed)
            break;
        if (next == NextRequest::ToLoop) {
            --busy_;
            giveBack(std::move(connection));
            return;
        }
    }
    --busy_;
}

// Serves the request whose headers are in; true when the connection stays
// open for another one.
bool PolledHttpServer::answer(Connection& connection)
{
    const auto headerEnd = connection.headerEnd;
    const bool last = ++connection.served >= limits_.keepAliveRequests || stopping_;
    if (hasContentCoding(connection.pending.substr(0, headerEnd))) {
        sendBestEffort(connection.fd, kEncodingRefused);
        return false;
    }
    // The body's time starts now: the request may have waited for a
    // worker, and what the client sent meanwhile is in the socket.
    BoundedSocketStream stream(connection.fd, std::move(connection.pending), headerEnd + limits_.maxBodyWireBytes(),
        Clock::now() + limits_.requestTime, limits_.writeTime);
    bool closed = false;
    const bool answered = processor_->serveOne(stream, last, closed);
    // After a request that could not be read, what follows is no request
    // either: answering it line by line would only feed the client.
    closed = closed || stream.spoiled() || isUnreadable(stream.answeredStatus());
    connection.pending = stream.takeUnread();
    return answered && !closed && !last;
}

// Waits up to the linger time for the next request's headers, while workers
// are to spare. A request begun but not complete goes to the poll loop,
// which gives a trickling client its time without holding a worker.
PolledHttpServer::NextRequest PolledHttpServer::awaitNextRequest(Connection& connection)
{
    connection.inRequest = false;
    connection.headerEnd = 0;
    connection.scanned = 0;
    const auto answeredAt = Clock::now();
    connection.deadline = answeredAt + limits_.keepAliveTime;
    const auto lingerUntil = answeredAt + limits_.lingerTime;
    const bool mayLinger = busy_ <= limits_.workers / 2;
    for (;;) {
        if (!receive(connection))
            return NextRequest::Closed;
        if (connection.headerEnd)
            return NextRequest::Ready;
        const auto now = Clock::now();
        if (!connection.pending.empty() || !mayLinger || stopping_ || now >= lingerUntil)
            return NextRequest::ToLoop;
        // Waits of a second at most: a stop is noticed within one.
        pollfd fd{connection.fd, POLLIN, 0};
        if (::poll(&fd, 1, milliseconds(lingerUntil - now)) < 0 && errno != EINTR)
            return NextRequest::ToLoop;
    }
}

void PolledHttpServer::giveBack(ConnectionPtr connection)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        returned_.push_back(std::move(connection));
    }
    wake();
}

} // namespace jsonrpccxx
