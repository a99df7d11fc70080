#include "own_network.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string failure(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

bool writeFile(const char* path, const std::string& text, std::string* why)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written)
        *why = failure(path);
    if (fd >= 0)
        ::close(fd);
    return written;
}

// Without the right to make a network namespace, a user namespace of the
// process's own gives it that right over the network made with it. The user
// stays who they were (mapped to themselves, not to root), so that files and
// permissions look the same to the tests.
bool enterWithOwnUser(std::string* why)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        *why = failure("a network namespace of its own is not allowed here");
        return false;
    }
    return writeFile("/proc/self/setgroups", "deny", why)
        && writeFile("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1", why)
        && writeFile("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1", why);
}

// A new network's loopback interface starts down: nothing binds 127.0.0.1.
bool bringLoopbackUp(std::string* why)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = failure("no socket to bring the loopback interface up with");
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up)
        *why = failure("the loopback interface does not come up");
    ::close(fd);
    return up;
}

} // namespace

bool OwnNetwork::enter(std::string* why)
{
    if (::unshare(CLONE_NEWNET) != 0 && !enterWithOwnUser(why))
        return false;
    return bringLoopbackUp(why);
}
