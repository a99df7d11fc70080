#include "installation/device_service/held_manual_operations.h"

namespace {

// Controller I/O arc codes: 1 arc on with its commands, 4 arc off with the
// commands at zero; 2 gas, 3 wire, 5 snag switch one output each way.
constexpr short kArcOn = 1;
constexpr short kArcOff = 4;
// The laser's "off" code also zeroes its analog outputs.
constexpr short kLaserOff = 2;

} // namespace

void HeldManualOperations::record(Path path, short code, bool on)
{
    switch (path) {
    case Path::ControllerLaser:
        // One laser function whatever the code.
        code = 0;
        break;
    case Path::ControllerArc:
        if (code == kArcOff)
            code = kArcOn;
        break;
    case Path::Device:
        break;
    }
    if (on)
        m_held.insert({path, code});
    else
        m_held.erase({path, code});
}

std::vector<HeldManualOperations::Release> HeldManualOperations::takeReleases()
{
    std::vector<Release> releases;
    // The arc goes off before the gas and the wire, as a welder expects.
    for (const auto& [path, code] : m_held) {
        switch (path) {
        case Path::ControllerArc:
            releases.push_back({path, code == kArcOn ? kArcOff : code});
            break;
        case Path::ControllerLaser:
            releases.push_back({path, kLaserOff});
            break;
        case Path::Device:
            releases.push_back({path, code});
            break;
        }
    }
    m_held.clear();
    return releases;
}
