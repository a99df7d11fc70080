#pragma once

#include <map>
#include <string>

namespace weld_agent {

// How a switch-off of the welder's outputs went, for the log: each output by
// the name a technician knows it by, arc first, then gas, wire and retract,
// "off" when the controller took it, else the SDK's code ("arc off, gas off,
// wire -3, retract -3"). `codes` by signal name.
std::string switchOffText(const std::map<std::string, int>& codes);

} // namespace weld_agent
