#include "installation/device_service/vendor_selection.h"

#include <QDebug>

#include "foundation/shown_text.h"

const std::chrono::milliseconds VendorSelection::retryInterval{200};
const std::chrono::milliseconds VendorSelection::bound{30000};

VendorSelection::VendorSelection(Select select, std::string vendor, std::function<void()> answered)
    : m_select(std::move(select))
    , m_vendor(std::move(vendor))
    , m_answered(std::move(answered))
{
    m_answer = m_select(m_vendor);
    if (!m_answer)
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

std::optional<int> VendorSelection::answer() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_answer;
}

void VendorSelection::keepSelecting()
{
    const auto giveUpAt = std::chrono::steady_clock::now() + bound;
    while (pause(retryInterval)) {
        if (const std::optional<int> answer = m_select(m_vendor)) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_answer = answer;
            }
            if (m_answered)
                m_answered();
            return;
        }
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            qWarning().noquote() << "{weld} weld_agent has not answered the selection of the welder vendor"
                                 << ShownText::qText(m_vendor) << "within" << bound.count() / 1000 << "s";
            return;
        }
    }
}

bool VendorSelection::pause(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return !m_wake.wait_for(lock, delay, [this] { return m_stopped; });
}
