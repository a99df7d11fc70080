#pragma once

#include <optional>
#include <string>

// A number typed on a keyboard, read the way the fields that take it read
// it: the whole text is one number in the notation the keypads write (a
// point before the decimals, whatever the user's locale; QString's
// conversions read it so). A text that holds no number, or more than one,
// is none: an empty entry must not be read as 0 and stored as 0.
class EntryNumber
{
public:
    EntryNumber() = delete;

    static std::optional<double> real(const std::string& text);
    static std::optional<long long> whole(const std::string& text);
};
