#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Keeps a welder vendor selected in weld_agent until weld_agent names it
// back. The installation starts weld_agent without waiting for it, so a
// selection sent at once usually finds nobody listening yet: a thread of
// its own asks weld_agent which vendor it drives and selects the vendor
// again until that is the one, every `retryInterval`, for up to `bound`.
// Nothing waits on the thread that made it (the GUI thread), with or
// without an event loop; destroying it stops the asking.
class VendorSelection
{
public:
    // How weld_agent is reached: a selection (0 when taken) and the vendor
    // it drives now ("" when it cannot be asked).
    struct Device
    {
        std::function<int(const std::string&)> select;
        std::function<std::string()> current;
    };

    static const std::chrono::milliseconds retryInterval;
    static const std::chrono::milliseconds bound;

    VendorSelection(Device device, std::string vendor);
    ~VendorSelection();
    VendorSelection(const VendorSelection&) = delete;
    VendorSelection& operator=(const VendorSelection&) = delete;

    const std::string& vendor() const { return m_vendor; }
    // weld_agent has named the vendor back.
    bool confirmed() const;

private:
    void keepSelecting();
    // False when stopped before `delay` has passed.
    bool pause(std::chrono::milliseconds delay);

    Device m_device;
    const std::string m_vendor;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopped = false;
    bool m_confirmed = false;
    std::thread m_thread;
};
