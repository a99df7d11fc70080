#pragma once

#include <functional>
#include <memory>
#include <string>

#include <velk_scope/script_writer.h>

// A segment's move woven by the controller: the weave variable is declared
// in a block of its own around the move, so a program of many woven seams
// stays within the script runtime's limit of local variables.
class SeamWeaveBlock
{
public:
    SeamWeaveBlock() = delete;

    // `declaration` declares "weave_<kind>_param" (InstallationScript);
    // `kind` is "SINE" or "SPIRAL"; `move` writes the segment's move.
    static void write(const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const std::string& declaration,
        const std::string& kind, const std::function<void()>& move);
};
