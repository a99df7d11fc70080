#pragma once

#include <string>

// One line per event on standard output: "[time] [file:line] message".
// Lines are written whole and flushed at once, so lines from the HTTP
// workers, the control loop and the heartbeat never interleave.

// The local time as "%Y-%m-%d %H:%M:%S".
std::string getCurrentTime();

namespace weld_agent {

void writeLogLine(const char* file, int line, const std::string& message);
// A line without the time and source prefix.
void writePlainLine(const std::string& message);

} // namespace weld_agent

#define WELD_AGENT_LOG(message) ::weld_agent::writeLogLine(__FILE__, __LINE__, (message))
