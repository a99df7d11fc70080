/*
 * Repeats a vendor selection on a thread of its own until an attempt is answered, reaches
 * weld_agent unanswered, or the time is up. The constructor starts that thread and the destructor
 * stops and joins it. The flags and the answer are shared under one mutex, and one condition
 * variable wakes both the waiting constructor and the pause between attempts.
 */
#include "installation/device_service/vendor_selection.h"

#include <QDebug>

#include "foundation/cuttable_weld_agent_connection.h"
#include "foundation/device_rpc_client.h"
#include "foundation/shown_text.h"

const std::chrono::milliseconds VendorSelection::retryInterval{200};
const std::chrono::milliseconds VendorSelection::bound{30000};
const std::chrono::milliseconds VendorSelection::firstWait{WeldDeviceRpcClient::timeout};

std::unique_ptr<VendorSelection> VendorSelection::inWeldAgent(
    std::string vendor, std::function<bool()> launched, std::function<void()> answered)
{
    // A connection of its own, whose call waits for weld_agent's answer for
    // as long as the selection lasts: one given up after the client's usual
    // 2 s could not be asked again without being made twice.
    const std::shared_ptr<CuttableWeldAgentConnection> own = WeldDeviceRpcClient::ownConnection(bound);
    const auto select = [own, launched = std::move(launched)](const std::string& name) -> Attempt {
        // An empty attempt counts as not reached, so the loop asks again after the retry interval.
        if (!launched())
            return {};
        const WeldDeviceRpcClient::Selection selection = WeldDeviceRpcClient::Instance().setVendorName(*own, name);
        return {selection.answer, selection.reached};
    };
    return std::make_unique<VendorSelection>(
        select, [own] { own->cut(); }, std::move(vendor), std::move(answered));
}

VendorSelection::VendorSelection(Select select, Cut cut, std::string vendor, std::function<void()> answered)
    : m_select(std::move(select))
    , m_cut(std::move(cut))
    , m_vendor(std::move(vendor))
    , m_answered(std::move(answered))
{
    m_thread = std::thread([this] { keepSelecting(); });
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition also covers a first attempt that ended before this wait began.
    m_wake.wait_for(lock, firstWait, [this] { return m_tried || m_settled; });
}

VendorSelection::~VendorSelection()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopped = true;
    }
    m_wake.notify_all();
    // Ends a call the thread may be blocked in, which the flag alone cannot do; the join would
    // otherwise last as long as that call.
    if (m_cut)
        m_cut();
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<int> VendorSelection::answer() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_answer;
}

bool VendorSelection::pending() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_settled;
}

void VendorSelection::keepSelecting()
{
    const auto giveUpAt = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const Attempt attempt = m_select(m_vendor);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stopped)
                return;
        }
        // Tests that an answer came, not its value: a refusal (-1) ends the loop just as 0 does.
        if (attempt.answer) {
            settle(attempt.answer);
            // Called after settling and without the lock, so that the callback can read the
            // answer. It must not destroy this object, whose destructor joins the very thread it
            // runs on.
            if (m_answered)
                m_answered();
            return;
        }
        if (attempt.reached) {
            qWarning().noquote() << "{weld} weld_agent did not answer the selection of the welder vendor"
                                 << ShownText::qText(m_vendor)
                                 << "; it is not made again, as weld_agent carries out a selection it got";
            settle(std::nullopt);
            return;
        }
        // Looked at only after a failed attempt: one that fails at 29.9 s is still followed by
        // another at about 30.1 s.
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            qWarning().noquote() << "{weld} weld_agent has not answered the selection of the welder vendor"
                                 << ShownText::qText(m_vendor) << "within" << bound.count() / 1000 << "s";
            settle(std::nullopt);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_tried = true;
        }
        m_wake.notify_all();
        if (!pause(retryInterval))
            return;
    }
}

void VendorSelection::settle(std::optional<int> answer)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_answer = answer;
        m_settled = true;
    }
    m_wake.notify_all();
}

bool VendorSelection::pause(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The wait returns the stop flag itself, so a wake-up for another reason does not shorten the
    // delay.
    return !m_wake.wait_for(lock, delay, [this] { return m_stopped; });
}
