#pragma once

#include <cstddef>

namespace controller_sim {

class ScriptTimeline;

// The memory a script holds, against its memory limit: its Lua state (this
// is the state's allocator), the run's timeline, and what the controller
// keeps for it besides (thread handles and their names, device proxies).
// Whatever a script makes the simulator hold is counted here before it is
// made, so that no script grows the simulator past its limit by much.
class ScriptMemory
{
public:
    ScriptMemory(std::size_t limit, const ScriptTimeline& timeline);

    // Lua's allocator (lua_Alloc); `self` is the ScriptMemory. Past the
    // limit it fails, and Lua raises "not enough memory".
    static void* allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);

    // The limit holds while script code runs, so that the runtime's own
    // work after a full memory (the stop hook's start, the switch-off)
    // cannot fail.
    void setLimited(bool limited) { limited_ = limited; }

    // Counts `bytes` the controller keeps for the script. While the limit
    // holds and they do not fit, throws ScriptError naming `what`.
    void hold(std::size_t bytes, const char* what);
    void release(std::size_t bytes);
    // Throws as hold() does when `bytes` more do not fit, counting nothing:
    // the timeline counts what it keeps itself.
    void check(std::size_t bytes, const char* what) const;

    std::size_t used() const;
    std::size_t limit() const { return limit_; }

private:
    const std::size_t limit_;
    const ScriptTimeline& timeline_;
    std::size_t lua_ = 0;
    std::size_t held_ = 0;
    bool limited_ = false;
};

} // namespace controller_sim
