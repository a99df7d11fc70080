#pragma once

#include <ostream>
#include <string>

// A line the pendant writes on a terminal, "pendant: <text>", in one piece:
// what a thread of the plug-in logs meanwhile (the installation's login,
// weld_agent's start) then goes before or after it, never into it.
class PendantLine
{
public:
    PendantLine() = delete;

    static void write(std::ostream& out, const std::string& text);
};
