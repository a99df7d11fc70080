#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Selects a welder vendor in weld_agent once: it takes a name it knows (0)
// and refuses any other (-1), after which it drives no welder. The
// installation starts weld_agent without waiting for it, so a selection
// made soon after (the direct driver's at the start, the user's first pick
// of a machine) may find nobody listening yet: a thread of its own tries
// again every `retryInterval`, for up to `bound`, so that the outcome never
// depends on when weld_agent came up. A selection that reached weld_agent
// is never made again, answered or not: weld_agent carries out every one it
// got (beside a controller that stands still, many seconds later), counts
// it, switches the welder it drove off and, for the direct driver, makes
// its welder anew, so that a run under way ends as if another client had
// changed the welder. Its answer is awaited on a connection of its own for
// as long as the bound. Nothing waits for that on the thread that made it
// (the GUI thread) beyond the first attempt's `firstWait`, with or without
// an event loop; destroying it stops the asking at once.
class VendorSelection
{
public:
    // One attempt of the selection: weld_agent's answer, if it came, and
    // whether the selection reached weld_agent at all.
    struct Attempt
    {
        std::optional<int> answer;
        bool reached = false;
    };
    using Select = std::function<Attempt(const std::string&)>;
    using Cut = std::function<void()>;

    static const std::chrono::milliseconds retryInterval;
    static const std::chrono::milliseconds bound;
    // How long the thread that makes the selection waits for its first
    // attempt: a weld_agent that listens and answers at once has taken it
    // when the constructor returns.
    static const std::chrono::milliseconds firstWait;

    // A selection in the weld_agent listening on its port, once `launched`
    // says that it is this installation's (until then, whatever answers there
    // is the one before, on its way out). `answered` is called on the
    // selection's own thread once weld_agent answers.
    static std::unique_ptr<VendorSelection> inWeldAgent(
        std::string vendor, std::function<bool()> launched, std::function<void()> answered = {});

    // `cut` ends an attempt under way at once, and every later one.
    VendorSelection(Select select, Cut cut, std::string vendor, std::function<void()> answered = {});
    ~VendorSelection();
    VendorSelection(const VendorSelection&) = delete;
    VendorSelection& operator=(const VendorSelection&) = delete;

    const std::string& vendor() const { return m_vendor; }
    // weld_agent's answer; none while it has not answered.
    std::optional<int> answer() const;
    // weld_agent has taken the vendor.
    bool taken() const { return answer() == 0; }
    // Neither answered nor given up: weld_agent may not have carried it
    // out yet.
    bool pending() const;

private:
    void keepSelecting();
    // False when stopped before `delay` has passed.
    bool pause(std::chrono::milliseconds delay);
    void settle(std::optional<int> answer);

    Select m_select;
    Cut m_cut;
    const std::string m_vendor;
    std::function<void()> m_answered;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopped = false;
    bool m_tried = false;
    bool m_settled = false;
    std::optional<int> m_answer;
    std::thread m_thread;
};
