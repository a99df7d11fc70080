// Linked into the test programs that use the fixed loopback ports, when the
// build found that the machine lets a process have a network of its own:
// ctest then runs them side by side, without a lock. The move happens before
// main, while the program has one thread, and also when a program is started
// by hand.
#include <cstdio>
#include <cstdlib>

#include "own_network.h"

namespace {

struct EnterOwnNetwork
{
    EnterOwnNetwork()
    {
        std::string why;
        if (OwnNetwork::enter(&why))
            return;
        // On the shared network the fixed ports would meet those of the
        // tests running beside this one: better no run than a false one.
        std::fprintf(stderr,
            "This test needs a network of its own for its fixed loopback ports, and cannot have one here (%s). "
            "Configure the build again on this machine: where no such network is allowed, the tests on those "
            "ports take turns instead.\n",
            why.c_str());
        std::_Exit(1);
    }
};

const EnterOwnNetwork entered;

} // namespace
