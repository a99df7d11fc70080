#pragma once

struct lua_State;

namespace controller_sim {

// The controller's standard digital and analog I/O for the script. Outputs
// act on the simulated robot's I/O (so the admin port and the simulated
// welder see them); each change goes to the timeline, named by its welder
// role (arc, gas, laser, set-points) when the script's preamble wired one.
class IoBuiltins
{
public:
    static void install(lua_State* L);
};

} // namespace controller_sim
