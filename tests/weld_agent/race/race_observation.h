#pragma once

// What the race sees of the welders at one moment: what weld_agent reports,
// each simulated controller's welders, coil writes and sessions, and the
// direct driver's welder from its trace. Judged on the simulators, never
// on weld_agent's answers alone.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <powersource/welding_machine.h>

#include "recorded_call.h"

namespace race {

// One write of a welder's coil, on the simulator's steady clock.
struct CoilWrite
{
    long long tMs = 0;
    bool on = false;
};

// A kill of a controller: its record of coil writes was read at `readAt`,
// and it was gone at `killedAt`.
struct Kill
{
    Clock::time_point readAt;
    Clock::time_point killedAt;
};

// A time the controller held requests back: it answered late, stood still
// or was gone. A request that came then was carried out as late as `until`.
struct HeldBack
{
    Clock::time_point from;
    Clock::time_point until;
};

struct ControllerView
{
    bool answered = false;
    std::string trouble; // why it did not answer
    nlohmann::json devices = nlohmann::json::object(); // getModbus "devices"
    // The round's coil writes (those of runs killed during it first).
    nlohmann::json coilWrites = nlohmann::json::array();
    int sessions = -1;
    // How many of the welder's signals name each device key.
    std::map<std::string, int> signalsAt;
    std::vector<Kill> kills;
    std::vector<HeldBack> heldBack;

    std::vector<CoilWrite> writes(const std::string& key, int coil) const;
    // All fourteen of the welder's signals name `key`, and no others are there.
    bool holdsSignalsAt(const std::string& key) const;
    bool coilOn(const std::string& key, int coil) const;
};

// A call the direct driver's welder heard, on the trace's clock.
struct DriverCall
{
    long long stampMs = 0;
    std::string call;
};

struct DriverView
{
    // weld_agent beats the heartbeat: the direct driver is selected.
    bool beating = false;
    WeldingMachine::State now; // the welder at the look
    WeldingMachine::State asLeft; // as the driver's last call left it
    std::vector<DriverCall> calls; // the round's, heartbeats left out
};

struct Observation
{
    std::optional<Reported> reported;
    std::array<ControllerView, 2> controllers;
    DriverView driver;

    // What must stand still for the welders to be settled.
    std::string fingerprint() const;
    // The welders and sessions (the round's writes and calls are in the
    // report's timeline).
    std::string text() const;
};

} // namespace race
