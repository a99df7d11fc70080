#pragma once

#include <QString>
#include <cstddef>
#include <string>

// A text read from a file (a stored value, a node's title, a machine's name,
// a process row's label) as a message or a label quotes it. Such a text may
// hold any character, and written out as it is, a NUL cut the message short
// where it went out as a C string, a newline forged a line of its own on
// standard error (one that read like the pendant's), an escape sequence
// restyled or erased the terminal's line. So every character that cuts,
// breaks or steers a line is shown escaped, as JSON spells it: "\n", "\r",
// "\t", and "\u0000", "\u001b" for the other controls of C0 and C1, DEL
// and the line and paragraph separators. Any other character, a backslash,
// a quote and Chinese among them, is shown as it is: a name is quoted as
// the person wrote it.
class ShownText
{
public:
    ShownText() = delete;

    static std::string of(const std::string& text);
    static QString of(const QString& text);
    // The same, for a message Qt builds.
    static QString qText(const std::string& text);

    // The first `characters` characters of the text (whole characters, not
    // bytes), "..." marking a cut: a text as long as a file may hold would
    // bury the rest of the message.
    static std::string cut(const std::string& text, std::size_t characters);
};
