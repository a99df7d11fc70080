#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace weld_agent {

// The switch-offs whose last answer from the controller could not be read
// (an error code that is no number, say). Whether the controller carried
// such an off out is not known, so it stays owed; but sent again at once,
// and arc first, the arc's off alone would go out, as often as requests
// come, and the gas's would never get its turn. So they take turns, the
// one answered longest ago first, and one goes again about once a second
// at the controller, however many are owed: a controller that answers what
// cannot be read is not flooded. Not locked: its holder's lock guards it.
class UnreadOffs
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPause{1};

    // The controller answered the off of `signal` with what could not be
    // read. True when its last answer before could be read: news for the
    // log.
    bool note(const std::string& signal, Clock::time_point answered);
    // An answer that could be read, or an off asked for anew: it takes its
    // place in the order of the offs again.
    void forget(const std::string& signal);
    void clear();
    // Whether the last answer to its off could not be read.
    bool holds(const std::string& signal) const;
    // Of those it holds that are `owed`, the one answered longest ago, once
    // the pause since the last one sent again is over.
    std::optional<std::string> next(const std::set<std::string>& owed, Clock::time_point now) const;

private:
    std::map<std::string, Clock::time_point> answered_;
    // The answer to the last off sent again: an off asked for anew is no
    // resend and does not hold the others back.
    std::optional<Clock::time_point> lastResent_;
};

} // namespace weld_agent
