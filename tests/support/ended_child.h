#pragma once

// A child process of the test's own, as the kernel holds it.

#include <cerrno>
#include <csignal>

#include <sys/types.h>
#include <sys/wait.h>

namespace test_support {

// Ended as its parent sees it: waitable, or reaped already; looked at
// without reaping it, so that the QProcess that started it still does. A
// process none of whose threads runs any more is not waitable until its
// last thread has left, and until then its parent holds it as running.
inline bool childEnded(pid_t pid)
{
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid == pid;
}

} // namespace test_support
