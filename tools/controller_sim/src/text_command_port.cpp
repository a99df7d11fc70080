#include "text_command_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace controller_sim {

namespace {

constexpr const char* kWords[] = {"play", "stop", "pause"};
constexpr size_t kWordCount = 1000;
// A pendant keeps one or two connections; past this many, the one quiet the
// longest is closed, so that a newcomer's word still arrives.
constexpr size_t kMaxClients = 64;
// Out of descriptors, the listening socket stays readable: asking again at
// once would spin.
constexpr int kAcceptPauseMs = 100;
// Connections taken in one turn at most, so that a flood of them does not
// keep the clients already there from being read.
constexpr size_t kMaxAcceptsPerTurn = 256;

} // namespace

TextCommandPort::~TextCommandPort()
{
    stop();
}

bool TextCommandPort::start(int port, std::string& why)
{
    // Non-blocking, so that each turn takes every waiting connection and
    // stops when none is left.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) {
        why = std::strerror(errno);
        return false;
    }
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listenFd_, SOMAXCONN) != 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        why = "port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
    return true;
}

void TextCommandPort::stop()
{
    if (thread_.joinable()) {
        const char byte = 0;
        (void)!::write(wakeFds_[1], &byte, 1);
        thread_.join();
    }
    for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void TextCommandPort::serve()
{
    struct Client
    {
        std::string pending; // bytes that may still become a word
        uint64_t lastHeard = 0;
    };
    std::map<int, Client> clients;
    uint64_t tick = 0;
    bool acceptPaused = false;
    auto closeQuietest = [&clients] {
        const auto quietest = std::min_element(clients.begin(), clients.end(),
            [](const auto& a, const auto& b) { return a.second.lastHeard < b.second.lastHeard; });
        ::close(quietest->first);
        clients.erase(quietest);
    };
    for (;;) {
        std::vector<pollfd> fds = {{wakeFds_[0], POLLIN, 0}, {acceptPaused ? -1 : listenFd_, POLLIN, 0}};
        for (const auto& client : clients)
            fds.push_back({client.first, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), acceptPaused ? kAcceptPauseMs : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        acceptPaused = false;
        if (fds[0].revents)
            break;
        // Every connection waiting is taken at once: one a turn would leave
        // the backlog full under a burst, and the kernel drops the SYNs of
        // those who come next, which then wait a second to try again.
        for (size_t taken = 0; (fds[1].revents & POLLIN) && taken < kMaxAcceptsPerTurn; ++taken) {
            // Non-blocking: a descriptor closed here may come back as a new
            // client while the old one's readiness is still in the list.
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !clients.empty()) {
                closeQuietest();
                fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            }
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE)
                    acceptPaused = true;
                if (errno != EINTR && errno != ECONNABORTED)
                    break; // none left waiting (or none to be had)
                continue;
            }
            if (clients.size() >= kMaxClients)
                closeQuietest();
            clients[fd].lastHeard = ++tick;
            ++connections_;
            open_ = static_cast<int>(clients.size());
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            char buffer[256];
            const auto client = clients.find(fds[i].fd);
            if (client == clients.end())
                continue; // closed above to make room
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                ::close(fds[i].fd);
                clients.erase(client);
                open_ = static_cast<int>(clients.size());
                continue;
            }
            client->second.lastHeard = ++tick;
            take(client->second.pending, buffer, static_cast<size_t>(n));
        }
    }
    for (const auto& client : clients)
        ::close(client.first);
    open_ = 0;
}

void TextCommandPort::take(std::string& pending, const char* data, size_t size)
{
    pending.append(data, size);
    size_t pos = 0;
    while (pos < pending.size()) {
        bool matched = false, partial = false;
        for (const char* word : kWords) {
            const size_t length = std::strlen(word);
            const size_t available = std::min(length, pending.size() - pos);
            if (pending.compare(pos, available, word, available) != 0)
                continue;
            if (available == length) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (words_.size() < kWordCount)
                    words_.push_back({word, std::chrono::system_clock::now()});
                if (listener_)
                    listener_(word);
                pos += length;
                matched = true;
            } else {
                partial = true;
            }
            break;
        }
        if (partial)
            break; // wait for the rest of the word
        if (!matched)
            ++pos;
    }
    pending.erase(0, pos);
}

void TextCommandPort::setListener(std::function<void(const std::string&)> listener)
{
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

std::vector<TextCommandPort::Word> TextCommandPort::words() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return words_;
}

void TextCommandPort::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    words_.clear();
}

} // namespace controller_sim
