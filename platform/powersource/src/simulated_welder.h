#pragma once

#include <string>

#include "powersource/welding_machine.h"

// The welder behind the simulated driver: what each call does to it, and
// what its robot interface does when the robot's ready heartbeat stops. The
// live driver and the replay of a trace file both go through here, so the
// two always tell the same welder.
class SimulatedWelder
{
public:
    // One call as the trace writes it ("startGas()", "givenCurrent(180)"),
    // heard at `atMs`. Text that is no call of the driver changes nothing.
    void hear(const std::string& call, long long atMs);
    // The welder at `atMs`, after whatever the robot's silence until then did.
    WeldingMachine::State stateAt(long long atMs);

private:
    // The robot taken as not ready: arc and gas end.
    void loseRobot();

    WeldingMachine::State state_;
    // Armed by the first robotIsReady(true) after the welder was made.
    bool watching_ = false;
    long long lastReadyMs_ = 0;
};
