#include "file_text.h"

#include <cstdio>

namespace tesk::velk_scope {

namespace {

std::string escaped(unsigned code)
{
    switch (code) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        char text[8];
        std::snprintf(text, sizeof text, "\\u%04x", code);
        return text;
    }
}

} // namespace

std::string FileText::shown(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Answers 0 past the end, which fits none of the ranges tested below, so a sequence cut
        // off by the end of the text is copied byte by byte.
        const auto next = [&](std::size_t ahead) {
            return i + ahead < text.size() ? static_cast<unsigned char>(text[i + ahead]) : 0u;
        };
        if (byte < 0x20 || byte == 0x7f) {
            shown += escaped(byte);
        } else if (byte == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f) {
            // The controls of C1, two bytes in UTF-8.
            shown += escaped(next(1));
            i += 1;
        } else if (byte == 0xe2 && next(1) == 0x80 && (next(2) == 0xa8 || next(2) == 0xa9)) {
            // The line and paragraph separators break a line as a newline does.
            shown += escaped(0x2000 + next(2));
            i += 2;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    return shown;
}

} // namespace tesk::velk_scope
