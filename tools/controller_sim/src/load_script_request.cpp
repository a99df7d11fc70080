#include "load_script_request.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "plain_call.h"

namespace controller_sim {

namespace {

constexpr std::size_t npos = std::string::npos;

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t skipWhitespace(std::string_view body, std::size_t at)
{
    while (at < body.size() && isWhitespace(body[at]))
        ++at;
    return at;
}

bool at(std::string_view body, std::size_t index, char c)
{
    return index < body.size() && body[index] == c;
}

// Past the closing quote of the string whose opening quote is at `begin`,
// or npos. Only its end is looked for: the JSON library checks it.
std::size_t skipString(std::string_view body, std::size_t begin)
{
    for (std::size_t i = begin + 1; i < body.size(); ++i) {
        if (body[i] == '\\')
            ++i;
        else if (body[i] == '"')
            return i + 1;
    }
    return npos;
}

// Past the value that begins at `begin`, or npos. Brackets are counted,
// not matched: the JSON library checks the value.
std::size_t skipValue(std::string_view body, std::size_t begin)
{
    if (begin >= body.size())
        return npos;
    if (body[begin] == '"')
        return skipString(body, begin);
    if (body[begin] == '{' || body[begin] == '[') {
        std::size_t depth = 0;
        for (std::size_t i = begin; i < body.size(); ++i) {
            const char c = body[i];
            if (c == '"') {
                i = skipString(body, i);
                if (i == npos)
                    return npos;
                --i;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return npos;
    }
    std::size_t end = begin;
    while (end < body.size() && !isWhitespace(body[end]) && body[end] != ',' && body[end] != '}' && body[end] != ']')
        ++end;
    return end == begin ? npos : end;
}

// The four hex digits of a \u escape at `begin` (the backslash), or -1.
long escapedUnit(std::string_view body, std::size_t begin)
{
    if (begin + 6 > body.size() || body[begin] != '\\' || body[begin + 1] != 'u')
        return -1;
    unsigned unit = 0;
    const char* digits = body.data() + begin + 2;
    const auto [end, error] = std::from_chars(digits, digits + 4, unit, 16);
    return error == std::errc() && end == digits + 4 ? static_cast<long>(unit) : -1;
}

void appendUtf8(std::uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The escape at `begin` (the backslash) appended to `out` as the text it
// stands for; past it, or npos for an escape JSON does not have (a lone
// surrogate among them).
std::size_t unescapeOne(std::string_view body, std::size_t begin, std::string& out)
{
    // The escapes of one character, and the characters they stand for.
    constexpr std::string_view kEscapes = "\"\\/bfnrt";
    constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
    if (begin + 1 >= body.size())
        return npos;
    if (const std::size_t escape = kEscapes.find(body[begin + 1]); escape != std::string_view::npos) {
        out += kMeant[escape];
        return begin + 2;
    }
    const long unit = escapedUnit(body, begin);
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
        return npos;
    if (unit < 0xD800 || unit > 0xDBFF) {
        appendUtf8(static_cast<std::uint32_t>(unit), out);
        return begin + 6;
    }
    const long low = escapedUnit(body, begin + 6);
    if (low < 0xDC00 || low > 0xDFFF)
        return npos;
    appendUtf8(
        0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00),
        out);
    return begin + 12;
}

// The UTF-8 character at `begin` appended to `out`; past it, or npos when
// the bytes there are none (an overlong form, a surrogate, past U+10FFFF,
// cut short).
std::size_t copyCharacter(std::string_view body, std::size_t begin, std::string& out)
{
    const auto first = static_cast<unsigned char>(body[begin]);
    std::size_t following = 0;
    std::uint32_t code = 0;
    if (first >= 0xC2 && first <= 0xDF)
        following = 1, code = first & 0x1F;
    else if (first >= 0xE0 && first <= 0xEF)
        following = 2, code = first & 0x0F;
    else if (first >= 0xF0 && first <= 0xF4)
        following = 3, code = first & 0x07;
    else
        return npos;
    if (begin + following >= body.size())
        return npos;
    for (std::size_t i = begin + 1; i <= begin + following; ++i) {
        const auto next = static_cast<unsigned char>(body[i]);
        if ((next & 0xC0) != 0x80)
            return npos;
        code = (code << 6) | (next & 0x3F);
    }
    const bool overlong = (following == 2 && code < 0x800) || (following == 3 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return npos;
    out.append(body.data() + begin, following + 1);
    return begin + following + 1;
}

// The text of the JSON string whose opening quote is at `begin`, into
// `out`; past its closing quote, or npos when it is no JSON string.
std::size_t unescapeString(std::string_view body, std::size_t begin, std::string& out)
{
    // The text is no longer than the rest of the body: one buffer holds it.
    out.reserve(body.size() - begin);
    std::size_t i = begin + 1;
    while (i < body.size()) {
        // A run of bytes that stand for themselves, copied at once.
        std::size_t run = i;
        while (run < body.size()) {
            const auto c = static_cast<unsigned char>(body[run]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                break;
            ++run;
        }
        out.append(body.data() + i, run - i);
        i = run;
        if (i >= body.size())
            return npos;
        const auto c = static_cast<unsigned char>(body[i]);
        if (c == '"')
            return i + 1;
        if (c < 0x20)
            return npos;
        i = c == '\\' ? unescapeOne(body, i, out) : copyCharacter(body, i, out);
        if (i == npos)
            return npos;
    }
    return npos;
}

} // namespace

std::optional<LoadScriptRequest> LoadScriptRequest::read(const std::string& text)
{
    const std::string_view body(text);
    std::size_t i = skipWhitespace(body, 0);
    if (!at(body, i, '{'))
        return std::nullopt;
    LoadScriptRequest request;
    std::size_t paramsBegin = npos, paramsEnd = npos;
    for (i = skipWhitespace(body, i + 1); !at(body, i, '}'); i = skipWhitespace(body, i + 1)) {
        if (!at(body, i, '"'))
            return std::nullopt;
        const std::size_t keyEnd = skipString(body, i);
        if (keyEnd == npos)
            return std::nullopt;
        // A key spelled with escapes is left to the JSON library.
        const bool params = body.substr(i, keyEnd - i) == "\"params\"";
        i = skipWhitespace(body, keyEnd);
        if (!at(body, i, ':'))
            return std::nullopt;
        i = skipWhitespace(body, i + 1);
        if (params) {
            if (paramsBegin != npos)
                return std::nullopt;
            paramsBegin = i;
            i = skipWhitespace(body, i + 1);
            if (!at(body, paramsBegin, '[') || !at(body, i, '"'))
                return std::nullopt;
            i = unescapeString(body, i, request.script_);
            if (i == npos)
                return std::nullopt;
            i = skipWhitespace(body, i);
            if (!at(body, i, ']'))
                return std::nullopt;
            paramsEnd = ++i;
        } else if ((i = skipValue(body, i)) == npos) {
            return std::nullopt;
        }
        i = skipWhitespace(body, i);
        if (at(body, i, '}'))
            break;
        if (!at(body, i, ','))
            return std::nullopt;
    }
    if (paramsBegin == npos)
        return std::nullopt;

    // The rest of the request, without the script, read as the server
    // reads any request: whatever it holds decides as it would there.
    std::string envelope;
    envelope.reserve(body.size() - (paramsEnd - paramsBegin) + 2);
    envelope.append(body.substr(0, paramsBegin)).append("[]").append(body.substr(paramsEnd));
    const auto call = PlainCall::read(envelope, "loadScript");
    if (!call || call->params() != nlohmann::json::array())
        return std::nullopt;
    request.id_ = call->id();
    request.idIsNegativeZero_ = call->idIsNegativeZero();
    return request;
}

} // namespace controller_sim
