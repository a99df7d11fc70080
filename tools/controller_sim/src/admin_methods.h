#pragma once

namespace jsonrpccxx {
class JsonRpc2Server;
}

namespace controller_sim {

class SimulatedController;

// Methods of the admin port, for tests and demos: inspect the whole
// simulated state and set what a real controller gets from the outside
// world (inputs, the runtime machine, faults, the robot's motion). No login.
class AdminMethods
{
public:
    static void registerAll(jsonrpccxx::JsonRpc2Server& server, SimulatedController& controller);
};

} // namespace controller_sim
