#include "script_memory.h"

#include <cstdlib>
#include <string>

#include "lua_guard.h"
#include "script_timeline.h"

namespace controller_sim {

ScriptMemory::ScriptMemory(std::size_t limit, const ScriptTimeline& timeline)
    : limit_(limit)
    , timeline_(timeline)
{ }

void* ScriptMemory::allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    ScriptMemory& memory = *static_cast<ScriptMemory*>(self);
    // For a new block Lua passes the kind of object as the old size.
    const std::size_t old = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        memory.lua_ -= old;
        return nullptr;
    }
    if (memory.limited_ && newSize > old && memory.used() + (newSize - old) > memory.limit_)
        return nullptr; // Lua collects and tries again, then fails with "not enough memory"
    void* grown = std::realloc(block, newSize);
    if (grown)
        memory.lua_ = memory.lua_ - old + newSize;
    return grown;
}

void ScriptMemory::hold(std::size_t bytes, const char* what)
{
    check(bytes, what);
    held_ += bytes;
}

void ScriptMemory::release(std::size_t bytes)
{
    held_ -= bytes;
}

void ScriptMemory::check(std::size_t bytes, const char* what) const
{
    if (limited_ && used() + bytes > limit_)
        throw ScriptError(std::string("not enough memory for ") + what + " (the memory limit of "
            + std::to_string(limit_) + " bytes counts the script's timeline, threads and device proxies too)");
}

std::size_t ScriptMemory::used() const
{
    return lua_ + held_ + timeline_.bytes();
}

} // namespace controller_sim
