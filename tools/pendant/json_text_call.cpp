/*
 * Builds a JSON-RPC request in two passes over the same text. The constructor checks the text as
 * UTF-8 and adds up its escaped length, so size() is known before the first byte goes out; piece()
 * then walks the text again and escapes it into one reused buffer. Both passes take their escapes
 * from escapeOf, which keeps the announced size equal to the bytes given. The text is held by
 * reference and must outlive the object unchanged.
 */
#include "json_text_call.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

constexpr char kTail[] = "\"]}";
constexpr std::size_t kPiece = 64 * 1024;
// The longest escape of one byte: \u001f.
constexpr std::size_t kLongestEscape = 6;

// The escape of a byte JSON does not carry as it is, or nothing.
std::string_view escapeOf(unsigned char byte, char (&room)[kLongestEscape + 1])
{
    switch (byte) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    // Bytes from 0x80 on pass here too, so a multi-byte character goes out unescaped.
    if (byte >= 0x20)
        return {};
    // Fills `room` to the end, six characters and the closing zero; the view returned points into
    // it, so it holds only until the next such escape.
    std::snprintf(room, sizeof room, "\\u%04x", byte);
    return room;
}

// The length of the UTF-8 character at `at`, or 0 when the bytes there
// are none (an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t characterLength(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        // ED A0 80 would be the surrogate U+D800: its second byte lies above 0x9F and is refused.
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so that no byte past the end is read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = at + 2; i < at + length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

JsonTextCall::JsonTextCall(long long id, const std::string& method, const std::string& text)
    : head_("{\"id\":" + std::to_string(id) + ",\"jsonrpc\":\"2.0\",\"method\":" + nlohmann::json(method).dump()
        + ",\"params\":[\"")
    , text_(text)
{
    std::size_t escaped = 0;
    char room[kLongestEscape + 1];
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(text, at);
        if (length == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
            throw std::runtime_error("the text of " + method + " is not UTF-8: byte " + byte + " at "
                + std::to_string(at) + " begins no character");
        }
        const std::string_view escape = escapeOf(static_cast<unsigned char>(text[at]), room);
        escaped += escape.empty() ? length : escape.size();
        at += length;
    }
    // For the four bytes a, quote, b, newline, `escaped` is 1 + 2 + 1 + 2 = 6; the tail adds 3,
    // its closing zero left out.
    size_ = head_.size() + escaped + sizeof kTail - 1;
}

std::string_view JsonTextCall::piece(std::size_t offset)
{
    if (offset == 0) {
        given_ = textAt_ = 0;
        tailGiven_ = false;
    }
    if (offset != given_)
        return {};
    buffer_.clear();
    if (offset == 0)
        buffer_ = head_;
    char room[kLongestEscape + 1];
    // Goes on only while the longest escape still fits, so no escape is split between pieces. The
    // tail is added past this check and can take the last piece 3 bytes over kPiece.
    while (textAt_ < text_.size() && buffer_.size() + kLongestEscape <= kPiece) {
        const std::string_view escape = escapeOf(static_cast<unsigned char>(text_[textAt_]), room);
        if (!escape.empty()) {
            buffer_ += escape;
            ++textAt_;
            continue;
        }
        // A run of bytes that go as they are.
        std::size_t end = textAt_;
        // At least six bytes are free here and the first one needs no escape, so every run moves
        // on. It may end inside a multi-byte character; the next piece continues it.
        const std::size_t limit = std::min(text_.size(), textAt_ + (kPiece - buffer_.size()));
        while (end < limit && escapeOf(static_cast<unsigned char>(text_[end]), room).empty())
            ++end;
        buffer_.append(text_, textAt_, end - textAt_);
        textAt_ = end;
    }
    // An empty text gets head and tail in one piece. The flag leaves the call after the tail
    // empty, which marks the end.
    if (textAt_ == text_.size() && !tailGiven_) {
        buffer_ += kTail;
        tailGiven_ = true;
    }
    given_ += buffer_.size();
    return buffer_;
}
