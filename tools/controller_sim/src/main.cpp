// The simulated robot controller: serves the SDK, the text command port and
// the admin port on the local machine until SIGTERM, SIGINT or SIGHUP.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include <malloc.h>

#include "sim_settings.h"
#include "simulated_controller.h"

namespace {

// A stop of a run in progress takes up to the stop hook's 3 s and the
// switch-off's 5 s, and about a second more for a library call in progress.
constexpr std::chrono::seconds kStopGrace{12};
// The allocator's own first threshold for blocks of their own.
constexpr int kLargeBlock = 128 * 1024;

} // namespace

int main(int argc, char** argv)
{
    // Block the stop signals in every thread; the main thread waits for them.
    // A hang-up (the terminal closed) ends a run as a stop does: left to
    // its default, it would end the process with the welder as it stood.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Large blocks (a script's texts of megabytes) go back to the system
    // when freed. Left to itself, the allocator raises this threshold to
    // the largest block freed so far and keeps such blocks in its heap,
    // where the holes between them outgrow the script's memory limit.
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);

    std::string why;
    bool help = false;
    const auto settings = controller_sim::SimSettings::load(argc, argv, why, help);
    if (help) {
        std::cout << controller_sim::SimSettings::usage();
        return 0;
    }
    if (!settings) {
        std::cerr << "controller_sim: " << why << "\n" << controller_sim::SimSettings::usage();
        return 2;
    }

    controller_sim::SimulatedController controller(*settings);
    if (!controller.start(why)) {
        std::cerr << "controller_sim: " << why << std::endl;
        return 1;
    }
    std::cout << "controller_sim: robot \"" << settings->robotName << "\", SDK ports";
    for (int port : settings->sdkPorts)
        std::cout << " " << port;
    std::cout << ", text command port " << settings->textPort << ", admin port " << settings->adminPort
              << ", login user \"" << settings->user << "\"" << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::cout << "controller_sim: stopping on signal " << signal << std::endl;
    controller.stop();
    // A run in progress ends at its next safe point and switches the welder
    // off in a bounded time; should anything still hold it, the process ends
    // anyway. The grace is the run's only: once no run is in progress, the
    // simulator ends cleanly, however long it takes to free what it holds.
    controller.runtime().stop();
    if (!controller.runtime().waitUntilIdle(kStopGrace)) {
        std::cerr << "controller_sim: the script run did not end in time; exiting" << std::endl;
        std::_Exit(1);
    }
    return 0;
}
