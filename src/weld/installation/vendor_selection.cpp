#include "installation/vendor_selection.h"

#include <QDebug>

const std::chrono::milliseconds VendorSelection::retryInterval{200};
const std::chrono::milliseconds VendorSelection::bound{30000};

VendorSelection::VendorSelection(Device device, std::string vendor)
    : m_device(std::move(device))
    , m_vendor(std::move(vendor))
{
    m_thread = std::thread([this] { keepSelecting(); });
}

VendorSelection::~VendorSelection()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopped = true;
    }
    m_wake.notify_all();
    // A call under way ends within the device client's time-out.
    m_thread.join();
}

bool VendorSelection::confirmed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_confirmed;
}

void VendorSelection::keepSelecting()
{
    const auto giveUpAt = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Asked first: the caller has usually sent a selection just before.
        if (m_device.current() == m_vendor) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_confirmed = true;
            return;
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            qWarning().noquote() << "{weld} weld_agent has not taken the welder vendor" << QString::fromStdString(m_vendor)
                                 << "within" << bound.count() / 1000 << "s";
            return;
        }
        if (!pause(retryInterval))
            return;
        m_device.select(m_vendor);
    }
}

bool VendorSelection::pause(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return !m_wake.wait_for(lock, delay, [this] { return m_stopped; });
}
