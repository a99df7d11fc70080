/*
 * Remembers when each signal's unreadable answer came and picks by these times which off goes
 * again.
 */
#include "unread_offs.h"

namespace weld_agent {

bool UnreadOffs::note(const std::string& signal, Clock::time_point answered)
{
    // A signal already held counts as sent again, so its answer restarts the pause for all; a
    // first answer does not.
    const bool news = answered_.insert_or_assign(signal, answered).second;
    if (!news)
        lastResent_ = answered;
    return news;
}

void UnreadOffs::forget(const std::string& signal)
{
    // lastResent_ stays, so the pause still holds for the other signals.
    answered_.erase(signal);
}

void UnreadOffs::clear()
{
    answered_.clear();
    lastResent_.reset();
}

bool UnreadOffs::holds(const std::string& signal) const
{
    return answered_.count(signal) > 0;
}

std::optional<std::string> UnreadOffs::next(const std::set<std::string>& owed, Clock::time_point now) const
{
    if (lastResent_ && now - *lastResent_ < kPause)
        return std::nullopt;
    std::optional<std::string> oldest;
    Clock::time_point oldestAnswer;
    for (const auto& [signal, answered] : answered_) {
        if (!owed.count(signal) || now - answered < kPause)
            continue;
        // On equal times the first in map order stays.
        if (!oldest || answered < oldestAnswer) {
            oldest = signal;
            oldestAnswer = answered;
        }
    }
    return oldest;
}

} // namespace weld_agent
