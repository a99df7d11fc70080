#include "text_command_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace controller_sim {

namespace {

constexpr const char* kWords[] = {"play", "stop", "pause"};
constexpr size_t kWordCount = 1000;

} // namespace

TextCommandPort::~TextCommandPort()
{
    stop();
}

bool TextCommandPort::start(int port, std::string& why)
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 8) != 0
        || ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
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
    std::map<int, std::string> clients; // socket -> bytes that may still become a word
    for (;;) {
        std::vector<pollfd> fds = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const auto& client : clients)
            fds.push_back({client.first, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                clients.emplace(fd, std::string());
                ++connections_;
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            char buffer[256];
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fds[i].fd);
                clients.erase(fds[i].fd);
                continue;
            }
            take(clients[fds[i].fd], buffer, static_cast<size_t>(n));
        }
    }
    for (const auto& client : clients)
        ::close(client.first);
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
