#include "jsonrpccxx/polled_http_server.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "buffered_request_stream.h"
#include "http_request_processor.h"
#include "polled_connection.h"
#include "room_for_newcomers.h"

namespace jsonrpccxx {

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::chrono::milliseconds kAcceptPause{100};
// Connections taken from the backlog in one turn of the loop: a flood of
// new ones must not push out, before it is even read, a connection whose
// request is already there.
constexpr std::size_t kAcceptBatch = 64;
constexpr std::size_t kReadChunk = 64 * 1024;
// Read from one connection in one go: a client sending a large body at full
// speed must not keep the loop from the others meanwhile.
constexpr std::size_t kReadTurn = 1024 * 1024;
// A connection between requests keeps no more than this of a large request.
constexpr std::size_t kKeptCapacity = 64 * 1024;
// The longest body the loop reads to tell a notification from a call, and
// an urgent request from others (sent with its length or in chunks alike);
// a longer one is taken for a call unread, so that no body holds the loop
// up. A batch of a hundred calls is far shorter, however it is spaced.
constexpr std::size_t kMaxSortedBody = 1024 * 1024;

constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

const char* reasonPhrase(int status)
{
    const char* reason = "Bad Request";
    switch (status) {
    case 413:
        reason = "Payload Too Large";
        break;
    case 414:
        reason = "URI Too Long";
        break;
    case 503:
        reason = "Service Unavailable";
        break;
    case 415:
        reason = "Unsupported Media Type";
        break;
    case 431:
        reason = "Request Header Fields Too Large";
        break;
    default:
        break;
    }
    return reason;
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

enum class Sent { All, Partly, Failed };

Sent sendAnswer(PolledHttpServer::Connection& connection)
{
    while (connection.answerSent < connection.answer.size()) {
        const ssize_t n = ::send(connection.fd, connection.answer.data() + connection.answerSent,
            connection.answer.size() - connection.answerSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            connection.answerSent += static_cast<std::size_t>(n);
            connection.pace.sent(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Sent::Partly : Sent::Failed;
    }
    connection.answer.clear();
    if (connection.answer.capacity() > kKeptCapacity)
        connection.answer.shrink_to_fit();
    connection.answerSent = 0;
    return Sent::All;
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

void PolledHttpServer::setTooLargeAnswer(std::string contentType, std::string body)
{
    tooLargeType_ = std::move(contentType);
    tooLargeBody_ = std::move(body);
}

// Answers the front gives without the library, to requests it will not
// read; the connection is closed after them.
std::string PolledHttpServer::refusalText(int status) const
{
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    const bool withBody = status == 413 && !tooLargeBody_.empty();
    if (withBody)
        text += "Content-Type: " + tooLargeType_ + "\r\n";
    const std::string body = withBody ? tooLargeBody_ : std::string();
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

httplib::Server& PolledHttpServer::routes()
{
    return *processor_;
}

void PolledHttpServer::post(const std::string& path, BodyHandler handler)
{
    const std::size_t largest = limits_.maxBodyBytes;
    processor_->Post(path,
        [handler = std::move(handler), largest](
            const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& read) {
            std::string body;
            // The front has let through only a length of digits.
            const std::string length = request.get_header_value("Content-Length");
            if (!length.empty() && length.size() <= 18)
                body.reserve(std::min<std::size_t>(std::stoull(length), largest));
            const bool whole = read([&body](const char* data, std::size_t size) {
                body.append(data, size);
                return true;
            });
            // Not whole: the library has set the refusal's status.
            if (whole)
                handler(request, body, response);
        });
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
    notificationWorkers_ = std::make_unique<httplib::ThreadPool>(std::max<std::size_t>(1, limits_.notificationWorkers));
    urgentWorkers_ = std::make_unique<httplib::ThreadPool>(std::max<std::size_t>(1, limits_.urgentWorkers));
    loop_ = std::thread([this] { loop(); });
}

void PolledHttpServer::stop()
{
    {
        // Under the lock: no worker hands a connection on after this.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake();
    if (loop_.joinable())
        loop_.join();
    // Requests under way finish; their connections are closed, not kept.
    for (auto* pool : {&workers_, &notificationWorkers_, &urgentWorkers_}) {
        if (*pool) {
            (*pool)->shutdown();
            pool->reset();
        }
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

        std::size_t buffered = 0;
        for (const auto& connection : waiting)
            buffered += connection->pending.size();

        auto now = Clock::now();
        const bool accepting = now >= acceptPausedUntil;
        auto wakeAt = accepting ? now + std::chrono::seconds(1) : acceptPausedUntil;
        std::vector<pollfd> fds{{wakeFds_[0], POLLIN, 0}, {accepting ? listenFd_ : -1, POLLIN, 0}};
        for (const auto& connection : waiting) {
            connection->fresh = false;
            // A body under way waits while the others fill the room.
            connection->hold(connection->phase == Connection::Phase::Reading && connection->frame.headersComplete()
                    && buffered - connection->pending.size() >= limits_.maxBufferedBytes,
                now);
            short events = POLLIN;
            if (connection->phase == Connection::Phase::Writing)
                events = POLLOUT;
            else if (connection->held())
                events = 0;
            fds.push_back({connection->fd, events, 0});
            if (!connection->held())
                wakeAt = std::min(wakeAt, connection->deadline);
        }
        if (::poll(fds.data(), fds.size(), milliseconds(wakeAt - now)) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            char drainPipe[64];
            while (::read(wakeFds_[0], drainPipe, sizeof drainPipe) > 0) { }
        }
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (!fds[i + 2].revents)
                continue;
            switch (advance(*waiting[i])) {
            case Next::Wait:
                break;
            case Next::Serve:
                waiting[i] = dispatch(std::move(waiting[i]));
                break;
            case Next::Close:
                waiting[i].reset();
                break;
            }
        }
        now = Clock::now();
        for (auto& connection : waiting) {
            if (connection && !connection->held() && connection->deadline <= now)
                connection.reset();
        }
        waiting.erase(std::remove(waiting.begin(), waiting.end(), nullptr), waiting.end());
        makeRoom(waiting);
        // Newcomers that cannot be taken yet stay in the backlog; asking
        // again at once would spin.
        if (fds[1].revents)
            acceptPausedUntil = acceptWaiting(waiting);
    }
}

// Closes the slowest connections while more are open than the limit, the
// newcomers not counted (RoomForNewcomers).
void PolledHttpServer::makeRoom(std::vector<ConnectionPtr>& waiting)
{
    const auto now = Clock::now();
    const std::size_t newcomers = RoomForNewcomers::newcomers(waiting, now).count;
    while (waiting.size() + busy_ > limits_.maxConnections + newcomers) {
        const auto slowest = RoomForNewcomers::slowest(waiting, now);
        if (!slowest)
            return;
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(*slowest));
    }
}

// Takes up to a batch of connections from the backlog: while fewer than the
// limit are open, or else while newcomers have room to wait beside them
// until they are judged (RoomForNewcomers). The rest stay in the backlog
// meanwhile, where a request sent whole is whole by the time it is taken:
// answers until when accepting pauses then, or zero when it need not. Out
// of descriptors, the slowest connection makes room at once.
Clock::time_point PolledHttpServer::acceptWaiting(std::vector<ConnectionPtr>& waiting)
{
    auto newcomers = RoomForNewcomers::newcomers(waiting, Clock::now());
    const std::size_t room = RoomForNewcomers::newcomerRoom(limits_.maxConnections);
    const auto pause = [&newcomers] {
        return newcomers.firstJudged != Clock::time_point() ? newcomers.firstJudged : Clock::now() + kAcceptPause;
    };
    for (std::size_t taken = 0; taken < kAcceptBatch;) {
        if (waiting.size() + busy_ >= limits_.maxConnections && newcomers.count >= room)
            return pause();
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EMFILE && errno != ENFILE)
                return {};
            const auto slowest = RoomForNewcomers::slowest(waiting, Clock::now());
            if (!slowest)
                return pause();
            waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(*slowest));
            continue;
        }
        ++taken;
        ++accepted_;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        const auto now = Clock::now();
        auto connection = std::make_unique<Connection>(fd, limits_, now);
        connection->await(now, limits_.keepAliveTime);
        waiting.push_back(std::move(connection));
        if (newcomers.count++ == 0)
            newcomers.firstJudged = now + ConnectionPace::kFirstByteTime;
    }
    return {};
}

// The loop's turn for a connection that poll() reported.
PolledHttpServer::Next PolledHttpServer::advance(Connection& connection)
{
    switch (connection.phase) {
    case Connection::Phase::Writing:
        switch (sendAnswer(connection)) {
        case Sent::All:
            return afterAnswer(connection);
        case Sent::Partly:
            return Next::Wait;
        case Sent::Failed:
            return Next::Close;
        }
        return Next::Close;
    case Connection::Phase::Draining:
        return drain(connection);
    case Connection::Phase::Reading:
        break;
    }
    switch (receive(connection)) {
    case Received::Ready:
        return Next::Serve;
    case Received::Waiting:
        return Next::Wait;
    case Received::Refused:
        return refuse(connection, connection.frame.refusal());
    case Received::Closed:
        return Next::Close;
    }
    return Next::Close;
}

// Reads what the client sent so far, until the request is whole or the
// socket has no more.
PolledHttpServer::Received PolledHttpServer::receive(Connection& connection)
{
    for (std::size_t read = 0;;) {
        switch (connection.frame.judge(connection.pending)) {
        case RequestFrame::Verdict::Complete:
            return Received::Ready;
        case RequestFrame::Verdict::Refused:
            return Received::Refused;
        case RequestFrame::Verdict::Incomplete:
            break;
        }
        if (!connection.pending.empty() && !connection.requestBegun) {
            connection.requestBegun = true;
            connection.await(Clock::now(), limits_.requestTime);
        }
        if (connection.frame.headersComplete() && !connection.bodyBegun) {
            connection.bodyBegun = true;
            connection.bodyBegan = Clock::now();
            connection.await(connection.bodyBegan, limits_.requestTime);
            // Once, in the size the headers state: a script of many
            // megabytes is not moved again and again as it comes in.
            connection.pending.reserve(std::min(connection.frame.announcedSize(), limits_.maxBodyWireBytes()));
            if (connection.frame.takeContinueRequest())
                (void)!::send(connection.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (connection.bodyBegun) {
            // The time grows with the size stated, or with what has come.
            const std::size_t body
                = std::max(connection.frame.announcedBody(), connection.pending.size() - connection.frame.bodyStart());
            connection.deadline = connection.bodyBegan + limits_.bodyTime(body);
        }
        if (read >= kReadTurn)
            return Received::Waiting;
        char chunk[kReadChunk];
        const ssize_t n = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            connection.pending.append(chunk, static_cast<std::size_t>(n));
            connection.pace.received(static_cast<std::size_t>(n));
            read += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Received::Waiting;
        // The client has closed its side: a body without a stated length
        // ends here; any other request left unfinished is nobody's.
        if (n == 0 && connection.frame.judgeAtEnd(connection.pending) == RequestFrame::Verdict::Complete)
            return Received::Ready;
        return Received::Closed;
    }
}

// A request the front does not hand on: its refusal goes out, then the
// connection is drained and closed.
PolledHttpServer::Next PolledHttpServer::refuse(Connection& connection, int status)
{
    connection.answer = refusalText(status);
    connection.answerSent = 0;
    connection.pending.clear();
    connection.pending.shrink_to_fit();
    connection.after = Connection::After::Drain;
    connection.phase = Connection::Phase::Writing;
    connection.await(Clock::now(), limits_.writeTime);
    return advance(connection);
}

// Drops what the client still sends after its last answer until it
// closes, so that closing does not reset the connection before the client
// has read that answer: a client sends a body refused for its length
// before it reads the refusal. Bounded by the writing time and twice the
// largest request.
PolledHttpServer::Next PolledHttpServer::drain(Connection& connection)
{
    for (std::size_t read = 0; read < kReadTurn;) {
        char chunk[kReadChunk];
        const ssize_t n = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            read += static_cast<std::size_t>(n);
            connection.drained += static_cast<std::size_t>(n);
            connection.pace.received(static_cast<std::size_t>(n));
            if (connection.drained > 2 * (limits_.maxHeaderBytes + limits_.maxBodyWireBytes()))
                return Next::Close;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Next::Wait : Next::Close;
    }
    return Next::Wait;
}

// The answer is out: the connection closes, drains, or waits for the next
// request, which may be in already.
PolledHttpServer::Next PolledHttpServer::afterAnswer(Connection& connection)
{
    const auto now = Clock::now();
    switch (connection.after) {
    case Connection::After::Close:
        return Next::Close;
    case Connection::After::Drain:
        ::shutdown(connection.fd, SHUT_WR);
        connection.phase = Connection::Phase::Draining;
        connection.await(now, limits_.writeTime);
        return drain(connection);
    case Connection::After::NextRequest:
        break;
    }
    connection.phase = Connection::Phase::Reading;
    connection.await(now, limits_.keepAliveTime);
    return advance(connection);
}

bool PolledHttpServer::bodyPasses(const Connection& connection, const RequestTest& test)
{
    const RequestFrame& frame = connection.frame;
    if (!test || frame.end() <= frame.bodyStart() || frame.end() - frame.bodyStart() > 2 * kMaxSortedBody)
        return false;
    const std::string_view wire(connection.pending.data() + frame.bodyStart(), frame.end() - frame.bodyStart());
    if (!frame.chunked())
        return wire.size() <= kMaxSortedBody && test(wire);
    const auto body = RequestFrame::joinChunks(wire, kMaxSortedBody);
    return body && test(*body);
}

bool PolledHttpServer::holdsNotification(const Connection& connection) const
{
    return bodyPasses(connection, isNotification_);
}

bool PolledHttpServer::holdsUrgent(const Connection& connection) const
{
    return bodyPasses(connection, isUrgent_);
}

PolledHttpServer::Lane PolledHttpServer::laneOf(const Connection& connection) const
{
    if (holdsUrgent(connection))
        return Lane::Urgent;
    return holdsNotification(connection) ? Lane::Notifications : Lane::Calls;
}

// Hands a request that is all in to a worker of its lane. A notification
// beyond the most that may wait is refused; the connection is answered
// back then, its refusal going out, or nothing when it is closed. An
// urgent request beyond the most that may wait takes a worker of the calls.
PolledHttpServer::ConnectionPtr PolledHttpServer::dispatch(ConnectionPtr connection)
{
    Lane lane = laneOf(*connection);
    if (lane == Lane::Notifications && notifications_ >= limits_.maxNotifications)
        return refuse(*connection, 503) == Next::Close ? nullptr : std::move(connection);
    if (lane == Lane::Urgent && urgent_ >= limits_.maxUrgent)
        lane = Lane::Calls;
    ++busy_;
    if (lane == Lane::Notifications)
        ++notifications_;
    if (lane == Lane::Urgent)
        ++urgent_;
    auto* raw = connection.release();
    auto& pool = lane == Lane::Calls ? workers_ : lane == Lane::Notifications ? notificationWorkers_ : urgentWorkers_;
    pool->enqueue([this, raw, lane] { serve(ConnectionPtr(raw), lane); });
    return nullptr;
}

// From a worker: the connection's next request belongs to the other lane.
void PolledHttpServer::redispatch(ConnectionPtr connection)
{
    {
        // Once stopping, the pools take no more work: the connection closes.
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        connection = dispatch(std::move(connection));
    }
    if (connection)
        giveBack(std::move(connection));
}

// A client that calls again at once is served by the same worker: handing
// its connection to the poll loop and back would cost two wake-ups a request.
// A notification or urgent worker waits for no next request.
void PolledHttpServer::serve(ConnectionPtr connection, Lane lane)
{
    for (;;) {
        answer(*connection);
        const Sent sent = sendAnswer(*connection);
        if (sent == Sent::Failed) {
            carryOutWhatCameBeforeTheClose(*connection);
            break;
        }
        if (sent == Sent::Partly || connection->after == Connection::After::Drain) {
            // The loop writes the rest, or drains, without a worker.
            connection->phase = Connection::Phase::Writing;
            connection->await(Clock::now(), limits_.writeTime);
            leave(lane);
            giveBack(std::move(connection));
            return;
        }
        if (connection->after == Connection::After::Close)
            break;
        const Received next = awaitNextRequest(*connection, lane == Lane::Calls);
        if (next == Received::Ready) {
            if (laneOf(*connection) == lane)
                continue;
            leave(lane);
            redispatch(std::move(connection));
            return;
        }
        if (next == Received::Closed)
            break;
        if (next == Received::Refused) {
            connection->answer = refusalText(connection->frame.refusal());
            connection->after = Connection::After::Drain;
            connection->phase = Connection::Phase::Writing;
            connection->await(Clock::now(), limits_.writeTime);
        }
        leave(lane);
        giveBack(std::move(connection));
        return;
    }
    leave(lane);
}

// A client may send several requests one behind the other and go before it
// has read their answers (a service that hands the controller its last
// switch-offs and its logout as it ends): the requests it sent whole are
// carried out all the same, in their order, as they would have been had it
// stayed. Only what has come is read; the answers go nowhere.
void PolledHttpServer::carryOutWhatCameBeforeTheClose(Connection& connection)
{
    while (connection.after == Connection::After::NextRequest && !stopping_) {
        if (receive(connection) != Received::Ready)
            return;
        answer(connection);
        connection.answer.clear();
    }
}

void PolledHttpServer::leave(Lane lane)
{
    if (lane == Lane::Notifications)
        --notifications_;
    if (lane == Lane::Urgent)
        --urgent_;
    --busy_;
}

// Runs the request that is whole at the front of the pending bytes; its
// answer is left in the connection, to be sent.
void PolledHttpServer::answer(Connection& connection)
{
    const bool last = ++connection.served >= limits_.keepAliveRequests || stopping_;
    const std::size_t end = connection.frame.end();
    BufferedRequestStream stream(connection.fd, connection.pending, end, connection.answer);
    bool closed = false;
    const bool answered = processor_->serveOne(stream, last, closed);
    ++served_;
    // After a request that could not be read, what follows is no request
    // either: answering it line by line would only feed the client.
    if (!answered || isUnreadable(stream.answeredStatus()) || connection.frame.closeAfterAnswer())
        connection.after = Connection::After::Drain;
    else if (closed || last)
        connection.after = Connection::After::Close;
    else
        connection.after = Connection::After::NextRequest;

    if (end >= connection.pending.size())
        connection.pending.clear();
    else
        connection.pending.erase(0, end);
    if (connection.pending.capacity() > kKeptCapacity && connection.pending.size() < kKeptCapacity)
        connection.pending.shrink_to_fit();
    connection.frame.reset();
    connection.requestBegun = connection.bodyBegun = false;
    connection.answerSent = 0;
}

// Waits up to the linger time for the next request, while workers are to
// spare. A request begun but not whole goes to the poll loop, which gives a
// trickling client its time without holding a worker.
PolledHttpServer::Received PolledHttpServer::awaitNextRequest(Connection& connection, bool mayLinger)
{
    connection.phase = Connection::Phase::Reading;
    const auto answeredAt = Clock::now();
    connection.await(answeredAt, limits_.keepAliveTime);
    const auto lingerUntil = answeredAt + limits_.lingerTime;
    mayLinger = mayLinger && busy_ - notifications_ - urgent_ <= limits_.workers / 2;
    for (;;) {
        const Received received = receive(connection);
        if (received != Received::Waiting)
            return received;
        const auto now = Clock::now();
        if (!connection.pending.empty() || !mayLinger || stopping_ || now >= lingerUntil)
            return Received::Waiting;
        // Waits of a second at most: a stop is noticed within one.
        pollfd fd{connection.fd, POLLIN, 0};
        if (::poll(&fd, 1, milliseconds(lingerUntil - now)) < 0 && errno != EINTR)
            return Received::Waiting;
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
