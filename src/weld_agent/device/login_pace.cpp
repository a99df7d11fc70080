/*
 * Holds the next login back by a growing pause.
 */
#include "login_pace.h"

#include <algorithm>

namespace weld_agent {

bool LoginPace::due(Clock::time_point now) const
{
    return pause_.count() == 0 || now >= nextAt_;
}

std::chrono::seconds LoginPace::unreadAnswer(Clock::time_point now)
{
    // Calls in a row give 2, 4, 8, 16, then 30 s, as 32 is capped.
    pause_ = pause_.count() == 0 ? kFirstPause : std::min(pause_ * 2, std::chrono::seconds(kLongestPause));
    nextAt_ = now + pause_;
    return pause_;
}

void LoginPace::reset()
{
    pause_ = std::chrono::seconds(0);
}

} // namespace weld_agent
