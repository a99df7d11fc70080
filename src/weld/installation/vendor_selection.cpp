/*
 * Makes one selection in the constructor and, unless it is answered with 0, repeats it on a thread
 * until it is, the bound has passed or the destructor stops it. m_lock guards the two flags the
 * threads share, and m_wake cuts a pause short. The thread selects without holding the lock, so
 * taken() does not wait for a slow answer.
 */
#include "installation/vendor_selection.h"

#include <QDebug>

const std::chrono::milliseconds VendorSelection::retryInterval{200};
const std::chrono::milliseconds VendorSelection::bound{30000};

VendorSelection::VendorSelection(Select select, std::string vendor)
    : m_select(std::move(select))
    , m_vendor(std::move(vendor))
{
    m_taken = m_select(m_vendor) == 0;
    if (!m_taken)
        m_thread = std::thread([this] { keepSelecting(); });
}

VendorSelection::~VendorSelection()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopped = true;
    }
    m_wake.notify_all();
    // A selection under way ends within the device client's time-out.
    if (m_thread.joinable())
        m_thread.join();
}

bool VendorSelection::taken() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_taken;
}

void VendorSelection::keepSelecting()
{
    const auto giveUpAt = std::chrono::steady_clock::now() + bound;
    while (pause(retryInterval)) {
        if (m_select(m_vendor) == 0) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_taken = true;
            return;
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            qWarning().noquote() << "{weld} weld_agent has not taken the welder vendor"
                                 << QString::fromStdString(m_vendor) << "within" << bound.count() / 1000 << "s";
            return;
        }
    }
}

bool VendorSelection::pause(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // wait_for returns what the predicate says, so a stop set before the wait began is noticed
    // too.
    return !m_wake.wait_for(lock, delay, [this] { return m_stopped; });
}
