#pragma once

#include <string>

namespace tesk::velk_scope {

// A key, a node type or a folder name read from a file, as the host's
// messages quote it. A file may hold any character there, and a NUL, a
// newline or an escape sequence written out as it is would cut the message
// short or forge a line of its own: those are shown escaped, as JSON spells
// them ("\n", "\u0000"), every other character as it is.
class FileText
{
public:
    FileText() = delete;

    static std::string shown(const std::string& text);
};

} // namespace tesk::velk_scope
