#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QString;

// Six-value poses as script text, "{x,y,z,rx,ry,rz}" with 15 significant
// digits, for a run of poses written one after the other. The points of a
// weave share the start's orientation and often its height, so the text of
// a value equal to the one before it at the same place is reused rather than
// converted again.
class ScriptPoseText
{
public:
    static constexpr int kDigits = 15;

    // One pose as its own literal, "{x,y,z,rx,ry,rz}"; a list of another
    // length gives "this is not a waypoint!", which stored scripts show.
    static QString waypoint(const std::vector<double>& pose);

    // A pose of another length is written with all its values and leaves the
    // remembered texts alone.
    void append(std::string& line, const std::vector<double>& pose);

private:
    std::array<std::uint64_t, 6> m_bits{};
    std::array<std::string, 6> m_texts;
    std::array<bool, 6> m_known{};
};
