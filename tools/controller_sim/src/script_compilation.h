#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace controller_sim {

class CompiledScript;

// The compile of a script handed over, on a thread of its own: the upload
// is answered once the text has arrived, whatever the compile of many
// megabytes takes on a busy machine, and the compile is told when it is
// done. The text is compiled where it arrived and dropped afterwards.
class ScriptCompilation
{
public:
    explicit ScriptCompilation(std::string script);
    // Abandons a compile still under way (it ends at the next piece of
    // the text) and waits for its thread.
    ~ScriptCompilation();
    ScriptCompilation(const ScriptCompilation&) = delete;
    ScriptCompilation& operator=(const ScriptCompilation&) = delete;

    // Whether the compile is done.
    bool done() const;
    // Waits for the compile; false at the time-out.
    bool wait(std::chrono::milliseconds timeout) const;
    // Waits as long as the compile takes.
    void wait() const;
    // Once done: the compiled script, or nullptr when the controller had
    // no memory for it (a script that does not compile is compiled with
    // its complaint).
    std::shared_ptr<const CompiledScript> result() const;
    // Once done: the compiler's complaint ("script:LINE: ..."), empty when
    // the script compiled.
    std::string error() const;

private:
    void compile(std::string script);

    std::atomic<bool> abandoned_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool done_ = false;
    std::shared_ptr<const CompiledScript> compiled_;
    std::thread thread_;
};

} // namespace controller_sim
