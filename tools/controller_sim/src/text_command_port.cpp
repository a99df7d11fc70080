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
// A pendant keeps one or two connections; past this many, one is closed
// (see makeRoom), so that a newcomer's word still arrives.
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
    Clients clients;
    bool acceptPaused = false;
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
            if (fd < 0 && (errno == EMFILE || errno == ENFILE) && makeRoom(clients))
                fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE)
                    acceptPaused = true;
                if (errno != EINTR && errno != ECONNABORTED)
                    break; // none left waiting (or none to be had)
                continue;
            }
            if (clients.size() >= kMaxClients)
                makeRoom(clients);
            clients[fd].lastHeard = ++tick_;
            ++connections_;
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            const auto client = clients.find(fds[i].fd);
            if (!fds[i].revents || client == clients.end())
                continue; // closed above to make room
            if (!hear(client->first, client->second)) {
                ::close(client->first);
                clients.erase(client);
            }
        }
        open_ = static_cast<int>(clients.size());
    }
    for (const auto& client : clients)
        ::close(client.first);
    open_ = 0;
}

bool TextCommandPort::hear(int fd, Client& client)
{
    for (;;) {
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n <= 0)
            return false;
        client.lastHeard = ++tick_;
        client.heard = true;
        take(client.pending, buffer, static_cast<size_t>(n));
    }
}

// Closes one connection to make room for a newcomer: first one that has
// sent nothing, then one between two words, the one quiet the longest;
// one with a word half in only when every connection has one. What a
// connection has sent by then is heard first, so a word that has arrived
// is taken, whatever comes after it. False when there is none to close.
bool TextCommandPort::makeRoom(Clients& clients)
{
    const auto rank = [](const Client& c) { return !c.pending.empty() ? 2 : c.heard ? 1 : 0; };
    for (;;) {
        auto chosen = clients.end();
        for (auto it = clients.begin(); it != clients.end(); ++it) {
            if (chosen == clients.end() || rank(it->second) < rank(chosen->second)
                || (rank(it->second) == rank(chosen->second) && it->second.lastHeard < chosen->second.lastHeard))
                chosen = it;
        }
        if (chosen == clients.end())
            return false;
        const int before = rank(chosen->second);
        const bool open = before == 2 || hear(chosen->first, chosen->second);
        if (open && rank(chosen->second) != before)
            continue; // a word has begun: look again
        ::close(chosen->first);
        clients.erase(chosen);
        return true;
    }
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
