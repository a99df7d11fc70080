#pragma once

// Tells the strikes among a run's events, event by event: the arc (or the
// laser) going on, but not the strike again that play makes after a pause
// (the arc the pause put out), nor a strike where the torch stands a moment
// after the arc went out (the same arc struck twice), which it counts apart.

#include <string>

#include <nlohmann/json.hpp>

namespace generated_programs {

class StrikeCounter
{
public:
    // Follows one event, given whether the arc burned before and after it;
    // true when it is a strike.
    bool follow(const nlohmann::json& event, bool wasBurning, bool burning)
    {
        const std::string kind = event.value("kind", std::string());
        if (kind == "run" && event.value("text", std::string()).rfind("play (going on", 0) == 0)
            m_resumeStrike = true;
        if (kind == "move") {
            m_movedSinceOff = true;
            m_resumeStrike = false;
        }
        const double now = event.value("t", 0.0);
        if (wasBurning && !burning) {
            m_lastOff = now;
            m_movedSinceOff = false;
        }
        if (wasBurning || !burning)
            return false;
        if (m_resumeStrike) {
            m_resumeStrike = false;
            return false;
        }
        // Off and on again where the torch stands, within a moment.
        if (m_lastOff >= 0 && !m_movedSinceOff && now - m_lastOff < 0.3) {
            ++m_restrikes;
            return false;
        }
        return true;
    }

    // Strikes of an arc that was just struck, beyond those allowed.
    int restrikes() const { return m_restrikes; }

private:
    int m_restrikes = 0;
    double m_lastOff = -1.0;
    bool m_movedSinceOff = true;
    bool m_resumeStrike = false;
};

} // namespace generated_programs
