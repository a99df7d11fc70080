#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Selects a welder vendor in weld_agent until weld_agent answers the
// selection: it takes a name it knows (0) and refuses any other (-1), after
// which it drives no welder. The installation starts weld_agent without
// waiting for it, so a selection made soon after (the direct driver's at the
// start, the user's first pick of a machine) may find nobody listening yet:
// a thread of its own selects again every `retryInterval`, for up to
// `bound`, so that the outcome never depends on when weld_agent came up.
// Nothing waits for that on the thread that made it (the GUI thread), with
// or without an event loop; destroying it stops the asking.
class VendorSelection
{
public:
    // One selection in weld_agent: its answer, none when nobody answered.
    using Select = std::function<std::optional<int>(const std::string&)>;

    static const std::chrono::milliseconds retryInterval;
    static const std::chrono::milliseconds bound;

    // Makes the first selection on the calling thread. `answered` is called
    // on the selection's own thread once weld_agent answers a later one.
    VendorSelection(Select select, std::string vendor, std::function<void()> answered = {});
    ~VendorSelection();
    VendorSelection(const VendorSelection&) = delete;
    VendorSelection& operator=(const VendorSelection&) = delete;

    const std::string& vendor() const { return m_vendor; }
    // weld_agent's answer; none while it has not answered.
    std::optional<int> answer() const;
    // weld_agent has taken the vendor.
    bool taken() const { return answer() == 0; }

private:
    void keepSelecting();
    // False when stopped before `delay` has passed.
    bool pause(std::chrono::milliseconds delay);

    Select m_select;
    const std::string m_vendor;
    std::function<void()> m_answered;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::optional<int> m_answer;
    std::thread m_thread;
};
