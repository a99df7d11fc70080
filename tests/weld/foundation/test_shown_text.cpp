// A text a file stored, as a message quotes it: every character that cuts,
// breaks or steers a line shows escaped, any other as it is. Written out
// raw, a NUL cut a refusal short and a newline forged a line of its own on
// standard error.

#include <QString>
#include <string>

#include <gtest/gtest.h>

#include "foundation/shown_text.h"

namespace {

using namespace std::string_literals;

TEST(ShownText, EscapesWhatCutsBreaksOrSteersALineAndNothingElse)
{
    const struct
    {
        std::string stored;
        std::string shown;
    } cases[] = {
        {"Weldstart_0", "Weldstart_0"},
        {"", ""},
        {"1\0 hidden\npendant: the program finished\x1b[2K"s,
            "1\\u0000 hidden\\npendant: the program finished\\u001b[2K"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"\x01\x1f\x7f", "\\u0001\\u001f\\u007f"},
        // C1 controls (the 8-bit CSI among them) and the line and paragraph
        // separators, which break a label's line.
        {"\u0080\u009b2K\u009f", "\\u0080\\u009b2K\\u009f"},
        {"a\u2028b\u2029", "a\\u2028b\\u2029"},
        // Printable characters stay as they are, beyond ASCII too.
        {"Seam \"A\" \\ 1 'x'", "Seam \"A\" \\ 1 'x'"},
        {"焊接 ±5 \u00a0°", "焊接 ±5 \u00a0°"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ShownText::of(c.stored), c.shown);
        EXPECT_EQ(ShownText::qText(c.stored), QString::fromStdString(c.shown));
        EXPECT_EQ(ShownText::of(QString::fromStdString(c.stored)), QString::fromStdString(c.shown));
    }
}

// The cut counts the stored characters, whole: it never parts a character
// of several bytes or an escape, and a text no longer than the cut keeps
// all of it.
TEST(ShownText, CutsAfterWholeCharacters)
{
    const struct
    {
        std::string stored;
        std::size_t characters;
        std::string shown;
    } cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcdef..."},
        {"焊接焊接", 3, "焊接焊..."},
        {"ab\ncd", 3, "ab\\n..."},
        {"ab\0"s, 3, "ab\\u0000"},
        {"1\0 hidden\npendant: the program finished\x1b[2K"s, 40,
            "1\\u0000 hidden\\npendant: the program finished\\u001b..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ShownText::cut(c.stored, c.characters), c.shown);
    }
}

} // namespace
