#pragma once

#include <set>
#include <utility>
#include <vector>

// The manual welder tests that are switched on and not yet off. A test
// stays on for as long as its button is held; when the screen is hidden or
// destroyed, or the node goes, the release never comes, so whatever is
// still held is switched off from here instead of leaving an arc, gas, wire
// feed or laser running.
class HeldManualOperations
{
public:
    // The three ways a manual test reaches the welder, each with its own
    // operation codes.
    enum class Path { ControllerArc, ControllerLaser, Device };
    struct Release
    {
        Path path;
        short code;
        bool operator==(const Release& other) const { return path == other.path && code == other.code; }
    };

    // One operation as it is written: `on` holds its function, off lets it go.
    void record(Path path, short code, bool on);
    // The operations, each with `on` false, that switch off everything held,
    // the arc first; nothing is held afterwards.
    std::vector<Release> takeReleases();
    bool empty() const { return m_held.empty(); }

private:
    // The function held, by path and the code that switched it on.
    std::set<std::pair<Path, short>> m_held;
};
