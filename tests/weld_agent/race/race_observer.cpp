/*
 * Puts one look together from three sources read one after the other: weld_agent's report, each
 * controller's admin port, and the driver's trace. The parts are therefore close in time but not
 * of a single instant. A controller that fails to answer does not end the look; its view carries
 * the error text instead. Session counts depend on noteSessionsOfAKilledAgent having been called
 * before a kill, since lookAt subtracts what it stored.
 */
#include "race_observer.h"

#include <fstream>

namespace race {

namespace {

// weld_agent beats every 200 ms while the direct driver is selected; on a
// loaded machine a beat may come late.
constexpr long long kBeatingWithinMs = 1500;
constexpr const char* kBeat = "robotIsReady(true)";

} // namespace

RaceObserver::RaceObserver(std::array<controller_sim_testing::ControllerSimProcess*, 2> controllers,
    std::array<const ControllerFaults*, 2> faults, const AgentCaller& agent, std::string tracePath)
    : controllers_(controllers)
    , faults_(faults)
    , agent_(agent)
    , tracePath_(std::move(tracePath))
{ }

ControllerView RaceObserver::lookAt(std::size_t c, long long fromMs) const
{
    ControllerView view;
    try {
        controller_sim_testing::AdminClient& admin = controllers_[c]->admin();
        const nlohmann::json modbus = admin.modbus();
        view.sessions = admin.state()["sessions"]["active"].get<int>();
        // The pid stands for one run of the controller. With 3 active sessions and 1 left by a
        // killed weld_agent, 2 remain; after a restart the pid differs and nothing is subtracted.
        if (left_[c].controller == controllers_[c]->pid())
            view.sessions -= left_[c].count;
        view.devices = modbus.value("devices", nlohmann::json::object());
        const nlohmann::json signals = modbus.value("signals", nlohmann::json::object());
        for (const auto& [name, signal] : signals.items())
            ++view.signalsAt[signal.value("device", "")];
        // The running simulator lists its own run only, so the earlier runs' writes go in front
        // and the times keep rising.
        nlohmann::json writes = faults_[c]->coilWritesOfKilledRuns();
        for (const auto& write : modbus.value("coil_writes", nlohmann::json::array()))
            writes.push_back(write);
        for (const auto& write : writes)
            if (write["t_ms"].get<long long>() >= fromMs)
                view.coilWrites.push_back(write);
        view.kills = faults_[c]->kills();
        view.heldBack = faults_[c]->heldBack();
        view.answered = true;
    } catch (const std::exception& e) {
        view.answered = false;
        view.trouble = e.what();
    }
    return view;
}

void RaceObserver::noteSessionsOfAKilledAgent()
{
    for (std::size_t c = 0; c < controllers_.size(); ++c) {
        try {
            // Replaces the former entry instead of adding to it, as the active count still
            // includes sessions left by earlier kills in the same run.
            left_[c] = {controllers_[c]->pid(), controllers_[c]->admin().state()["sessions"]["active"].get<int>()};
        } catch (const std::exception&) {
            // Not answering: nothing is known of its sessions.
        }
    }
}

DriverView RaceObserver::lookAtTheDriver(long long fromTraceMs) const
{
    DriverView view;
    // Read before the trace: a beat written meanwhile gives a negative age and still counts as
    // beating.
    const long long now = WeldingMachine::clockMs();
    long long lastBeat = 0;
    long long lastStamp = 0;
    std::ifstream in(tracePath_);
    long long stamp = 0;
    std::string call;
    while (in >> stamp >> call) {
        // Counts heartbeats and calls from before the round too, unlike view.calls.
        lastStamp = stamp;
        if (call == kBeat)
            lastBeat = stamp;
        else if (stamp >= fromTraceMs)
            view.calls.push_back({stamp, call});
    }
    view.beating = lastBeat > 0 && now - lastBeat <= kBeatingWithinMs;
    view.now = WeldingMachine::stateFromTrace(tracePath_, now);
    view.asLeft = WeldingMachine::stateFromTrace(tracePath_, lastStamp);
    return view;
}

Observation RaceObserver::look(Clock::time_point roundStart, long long roundStartTraceMs) const
{
    Observation o;
    o.reported = agent_.reported();
    for (std::size_t c = 0; c < controllers_.size(); ++c)
        o.controllers[c] = lookAt(c, steadyMs(roundStart));
    o.driver = lookAtTheDriver(roundStartTraceMs);
    return o;
}

} // namespace race
