#pragma once

#include <string>

// A network namespace of the process's own, with only its loopback
// interface, up: tests on the fixed loopback ports (the simulator's,
// weld_agent's) then run side by side without meeting each other or
// anything else on the machine. Children started afterwards share it.
class OwnNetwork
{
public:
    OwnNetwork() = delete;

    // Moves the calling process into a network of its own: as root (or with
    // CAP_SYS_ADMIN) directly, otherwise inside a user namespace of its own
    // that maps the user to itself, where the machine allows those. Call it
    // while the process has one thread only. False, with the reason in
    // `why`, where neither is allowed.
    static bool enter(std::string* why);
};
