/*
 * Runs one compile on its own thread and hands the result over under a mutex. The worker sets the
 * result and the done flag together and then wakes the waiters, so whoever sees the flag also sees
 * the result.
 */
#include "script_compilation.h"

#include "compiled_script.h"

namespace controller_sim {

// The thread starts here and uses the other members at once, so thread_ must stay the last one
// declared: members are initialised in the order of their declaration.
ScriptCompilation::ScriptCompilation(std::string script)
    : thread_(&ScriptCompilation::compile, this, std::move(script))
{ }

ScriptCompilation::~ScriptCompilation()
{
    // Set before the join, or the destructor would wait for the whole compile.
    abandoned_ = true;
    thread_.join();
}

void ScriptCompilation::compile(std::string script)
{
    std::shared_ptr<const CompiledScript> compiled;
    try {
        compiled = std::make_shared<const CompiledScript>(script, &abandoned_);
    } catch (const std::bad_alloc&) {
        // Told as a script that could not be compiled, never as none.
    }
    // The text of many megabytes goes before the compile is told done.
    std::string().swap(script);
    std::lock_guard<std::mutex> lock(mutex_);
    compiled_ = std::move(compiled);
    done_ = true;
    changed_.notify_all();
}

bool ScriptCompilation::done() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

std::shared_ptr<const CompiledScript> ScriptCompilation::result() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return compiled_;
}

bool ScriptCompilation::wait(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return done_; });
}

void ScriptCompilation::wait() const
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
}

std::string ScriptCompilation::error() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!done_)
        return std::string();
    // Done without a compiled script means that memory ran out, which is told as an error of its
    // own.
    return compiled_ ? compiled_->error() : CompiledScript::kNoMemory;
}

} // namespace controller_sim
