// weld_agent: drives the welding power source through the robot controller
// and serves the welder commands as JSON-RPC on 127.0.0.1:30303.
//
// The plug-in passes "30303" as the only argument; the port is fixed and the
// argument is not read. The controller login comes from the environment
// (WELD_CONTROLLER_USER, WELD_CONTROLLER_PASSWORD).
//
// SIGTERM, SIGINT and SIGHUP end it in order: it switches the welder it
// drives, or drove last, off first (arc, gas, wire), then stops the loop,
// stops listening (requests under way, refused from the switch-off on
// unless they switch off, are answered first), stops the driver's
// heartbeat, and logs out of the controller.

#include <csignal>
#include <string>
#include <thread>

#include <malloc.h>
#include <pthread.h>

#include "device/agent_log.h"
#include "device/device_operation_model.h"
#include "weld_agent_rpc_service.h"

int main(int, char**)
{
    // Blocked before any thread starts, so every thread inherits the mask and
    // only the waiter below receives the signals.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&endSignals, signal);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    // Some forty threads wait for the controller on the callers' behalf,
    // each of which would be given a memory arena of its own as they meet
    // in the allocator: a few dozen kilobytes each, taken one by one over
    // hours of changes and switches, so that the service's memory would
    // creep up long after what it holds has levelled off. What it
    // allocates is small and seldom: two arenas serve them all.
    mallopt(M_ARENA_MAX, 2);

    WeldAgentRpcService service(30303);
    service.startListening();
    service.detach();

    std::thread waiter([&endSignals] {
        int signal = 0;
        sigwait(&endSignals, &signal);
        WELD_AGENT_LOG("Stopping on signal " + std::to_string(signal));
        // Before anything waits for requests in flight: the plug-in kills
        // the service if it still runs 12 s after the signal.
        DeviceOperationModel::Instance().switchOffForTheEnd();
        DeviceOperationModel::Instance().stop();
    });
    service.exec();
    waiter.join();
    service.shutdown();
    WELD_AGENT_LOG("Stopped");
    return 0;
}
