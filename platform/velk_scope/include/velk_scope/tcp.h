#pragma once

#include <string>
#include <vector>

namespace tesk::velk_scope {

// A tool centre point of the installation.
class TCP
{
public:
    virtual ~TCP() = default;

    virtual std::string getDisplayName() const = 0;
    // Offset from the tool flange: x, y, z in metres, rx, ry, rz in radians.
    virtual std::vector<double> getOffset() const = 0;
};

} // namespace tesk::velk_scope
