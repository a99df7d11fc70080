#include "script_memory.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "lua_guard.h"
#include "script_timeline.h"

namespace controller_sim {

ScriptMemory::ScriptMemory(std::size_t limit, const ScriptTimeline& timeline)
    : limit_(limit)
    , timeline_(timeline)
{ }

namespace {

// What a block of `size` bytes takes from the allocator: its header, the
// rounding to 16 bytes and the least block of 32 bytes. A script of many
// small objects (tables, short texts) would otherwise hold a quarter more
// than its limit.
std::size_t footprint(std::size_t size)
{
    if (size == 0)
        return 0;
    constexpr std::size_t kHeader = sizeof(std::size_t);
    constexpr std::size_t kAlignment = 16;
    constexpr std::size_t kLeast = 32;
    return std::max(kLeast, (size + kHeader + kAlignment - 1) & ~(kAlignment - 1));
}

} // namespace

void* ScriptMemory::allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    ScriptMemory& memory = *static_cast<ScriptMemory*>(self);
    // For a new block Lua passes the kind of object as the old size.
    const std::size_t old = block ? footprint(oldSize) : 0;
    if (newSize == 0) {
        std::free(block);
        memory.lua_ -= old;
        return nullptr;
    }
    const std::size_t taken = footprint(newSize);
    if (memory.limited_ && taken > old && memory.used() + (taken - old) > memory.limit_)
        return nullptr; // Lua collects and tries again, then fails with "not enough memory"
    void* grown = std::realloc(block, newSize);
    if (grown)
        memory.lua_ = memory.lua_ - old + taken;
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
