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

    // The keypad's refusal of a text that is no number as a field of real
    // numbers, or of whole numbers, reads it; empty when it is one. A range
    // message would send the user looking for a value that is already in
    // range: "2,5" written with a decimal comma, or a fraction where the
    // field takes none.
    static std::string realRefusal(const std::string& text);
    static std::string wholeRefusal(const std::string& text);
};
