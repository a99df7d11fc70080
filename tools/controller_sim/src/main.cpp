// The simulated robot controller: serves the SDK, the text command port and
// the admin port on the local machine until SIGTERM or SIGINT.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "sim_settings.h"
#include "simulated_controller.h"

namespace {

// A stop of a run in progress takes up to the stop hook's 3 s and the
// switch-off's 5 s, and some seconds more for a library call in progress.
constexpr std::chrono::seconds kStopGrace{12};

} // namespace

int main(int argc, char** argv)
{
    // Block the stop signals in every thread; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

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
