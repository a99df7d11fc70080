#pragma once

struct lua_State;

namespace controller_sim {

// The script's motion built-ins: straight, joint, circular and
// pipe-intersection moves on the simulated robot, which take the time their
// length, speed and acceleration give; the controller's weaving; pose
// maths, inverse kinematics and the tool offset.
class MotionBuiltins
{
public:
    static void install(lua_State* L);
};

} // namespace controller_sim
