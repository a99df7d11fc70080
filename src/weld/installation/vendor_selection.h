#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Selects a welder vendor in weld_agent until weld_agent takes it (answers
// the selection with 0). The installation starts weld_agent without waiting
// for it, so the selection made at once usually finds nobody listening yet:
// a thread of its own selects again every `retryInterval`, for up to
// `bound`. Nothing waits for that on the thread that made it (the GUI
// thread), with or without an event loop; destroying it stops the asking.
class VendorSelection
{
public:
    // One selection in weld_agent: 0 when taken.
    using Select = std::function<int(const std::string&)>;

    static const std::chrono::milliseconds retryInterval;
    static const std::chrono::milliseconds bound;

    // Makes the first selection on the calling thread.
    VendorSelection(Select select, std::string vendor);
    ~VendorSelection();
    VendorSelection(const VendorSelection&) = delete;
    VendorSelection& operator=(const VendorSelection&) = delete;

    const std::string& vendor() const { return m_vendor; }
    // weld_agent has taken the vendor.
    bool taken() const;

private:
    void keepSelecting();
    // False when stopped before `delay` has passed.
    bool pause(std::chrono::milliseconds delay);

    Select m_select;
    const std::string m_vendor;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopped = false;
    bool m_taken = false;
    std::thread m_thread;
};
