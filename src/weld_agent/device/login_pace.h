#pragma once

#include <chrono>

namespace weld_agent {

// When weld_agent's next login may go. A controller that refuses a login,
// or is not there, is tried again at each pass of the loop (once a second).
// One whose answers to the login cannot be read (a session of another kind
// than text, a number no double holds) may have made a session all the
// same, which weld_agent could not name: logging in again at once would
// leave one behind with each try, and the controller answers the same way
// the next time. So such logins follow each other at pauses that double,
// from 2 s up to 30 s, until a login is done or weld_agent goes to another
// controller. Not locked: its holder's lock guards it.
class LoginPace
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kFirstPause{2};
    static constexpr std::chrono::seconds kLongestPause{30};

    // Whether a login may go at `now`.
    bool due(Clock::time_point now) const;
    // A login whose answer could not be read, answered at `now`: the pause
    // before the next one.
    std::chrono::seconds unreadAnswer(Clock::time_point now);
    // A login done, or another controller: the next goes at once.
    void reset();

private:
    std::chrono::seconds pause_{0};
    Clock::time_point nextAt_{};
};

} // namespace weld_agent
