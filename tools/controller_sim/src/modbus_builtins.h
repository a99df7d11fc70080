#pragma once

struct lua_State;

namespace controller_sim {

// The controller's own Modbus signals for the script, the same calls the
// SDK offers: modbusSetOutputSignal(name, value) writes an output signal by
// name and answers the SDK's result code, modbusGetSignalStatus(name)
// answers a signal's value. They reach the welder when the device service
// that registered its signals is gone, so a program's stop hook can switch
// arc and gas off all the same. Writes go to the timeline ("modbus").
class ModbusBuiltins
{
public:
    static void install(lua_State* L);
};

} // namespace controller_sim
