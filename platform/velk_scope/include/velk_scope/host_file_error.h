#pragma once

#include <stdexcept>
#include <string>

namespace tesk::velk_scope {

// A program or installation file that cannot be written or read: missing,
// not JSON, not of the expected format, or naming a node type the host does
// not know. what() names the file and the cause.
class HostFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace tesk::velk_scope
