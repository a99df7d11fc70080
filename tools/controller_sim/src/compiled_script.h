#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "script_welder.h"

struct lua_State;

namespace controller_sim {

// A robot script compiled once, when it is handed over, for every run of
// it: Lua's bytecode of it (line numbers kept, for the errors), or the
// compiler's complaint, and the welder ports its preamble declares. A
// script of many megabytes is neither kept as text nor compiled again;
// its bytecode is kept in blocks, never copied into a larger buffer as it
// grows.
class CompiledScript
{
public:
    // The complaint when the controller had no memory for the compile.
    static constexpr const char* kNoMemory = "the controller has no memory left to compile the script";

    // Compiles `script`. A compile that `abandoned` turns true during ends
    // early, with an error; its result is for nobody.
    explicit CompiledScript(const std::string& script, const std::atomic<bool>* abandoned = nullptr);

    // The compiler's complaint ("script:LINE: ..."), empty when it compiles.
    const std::string& error() const { return error_; }
    const ScriptWelder::Wiring& wiring() const { return wiring_; }
    // Puts the script's main function on L's stack, as lua_load does:
    // LUA_OK, or an error status with the message on the stack (memory
    // that L's allocator refuses). Only for a script that compiled.
    int load(lua_State* L) const;

private:
    void compile(const std::string& script, const std::atomic<bool>* abandoned);

    std::vector<std::string> chunk_;
    std::string error_;
    ScriptWelder::Wiring wiring_;
};

} // namespace controller_sim
