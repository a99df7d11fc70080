#include "jsonrpccxx/request_ids.h"

#include <algorithm>
#include <optional>

namespace jsonrpccxx {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Walks JSON text without building values: enough to find the keys of the
// request objects and the spelling of their values. Nesting is counted, not
// recursed into, and every step moves forward, so any text is read once.
class Scan
{
public:
    explicit Scan(std::string_view text)
        : text_(text)
    {
        // The parser skips a byte order mark at the start; so does the scan.
        if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            at_ = kByteOrderMark.size();
    }

    bool atEnd()
    {
        skipBlanks();
        return at_ >= text_.size();
    }

    // Takes `c` if it comes next.
    bool take(char c)
    {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool comes(char c)
    {
        skipBlanks();
        return at_ < text_.size() && text_[at_] == c;
    }

    // The text of a string, without its quotes and escapes undone.
    std::optional<std::string_view> string()
    {
        if (!comes('"'))
            return std::nullopt;
        const std::size_t start = ++at_;
        for (;;) {
            const std::size_t stop = text_.find_first_of("\"\\", at_);
            if (stop == std::string_view::npos)
                return std::nullopt;
            if (text_[stop] == '\\') {
                at_ = stop + 2;
                continue;
            }
            at_ = stop + 1;
            return text_.substr(start, stop - start);
        }
    }

    // The text of the next value, whatever it holds.
    std::optional<std::string_view> value()
    {
        skipBlanks();
        const std::size_t start = at_;
        std::size_t depth = 0;
        do {
            skipBlanks();
            if (at_ >= text_.size())
                return std::nullopt;
            const char c = text_[at_];
            if (c == '"') {
                if (!string())
                    return std::nullopt;
            } else if (c == '{' || c == '[') {
                ++depth;
                ++at_;
            } else if (c == '}' || c == ']') {
                if (depth == 0)
                    return std::nullopt;
                --depth;
                ++at_;
            } else if (c == ',' || c == ':') {
                if (depth == 0)
                    return std::nullopt;
                ++at_;
            } else {
                const std::size_t stop = text_.find_first_of(",:[]{}\" \t\r\n", at_);
                at_ = stop == std::string_view::npos ? text_.size() : stop;
            }
        } while (depth > 0);
        return text_.substr(start, at_ - start);
    }

private:
    void skipBlanks()
    {
        while (
            at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether a key's text, its escapes undone, is "id". Each of its two
// letters may be written as \uXXXX, so the text is twelve bytes at most.
bool isIdKey(std::string_view key)
{
    if (key.find('\\') == std::string_view::npos)
        return key == "id";
    if (key.size() > 12)
        return false;
    std::string decoded;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] != '\\') {
            decoded += key[i];
            continue;
        }
        if (i + 1 < key.size() && key[i + 1] == 'u' && i + 5 < key.size()) {
            int code = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k)
                code = hexDigit(key[k]) < 0 || code < 0 ? -1 : code * 16 + hexDigit(key[k]);
            decoded += code >= 0 && code < 0x80 ? static_cast<char>(code) : '\x80';
            i += 5;
        } else {
            decoded += '\x80'; // no escape stands for a letter but \u
            ++i;
        }
    }
    return decoded == "id";
}

// The members of a request object; the scan stands on its '{'. The parser
// keeps the last of keys given twice, and so does this.
std::optional<RequestIds::Id> requestObject(Scan& scan)
{
    scan.take('{');
    RequestIds::Id id = RequestIds::Id::None;
    if (scan.take('}'))
        return id;
    do {
        const auto key = scan.string();
        if (!key || !scan.take(':'))
            return std::nullopt;
        const auto value = scan.value();
        if (!value)
            return std::nullopt;
        if (isIdKey(*key))
            id = *value == "-0" ? RequestIds::Id::NegativeZero : RequestIds::Id::Other;
    } while (scan.take(','));
    if (!scan.take('}'))
        return std::nullopt;
    return id;
}

} // namespace

std::vector<RequestIds::Id> RequestIds::of(std::string_view body)
{
    Scan scan(body);
    std::vector<Id> ids;
    if (scan.comes('{')) {
        const auto id = requestObject(scan);
        if (!id)
            return {};
        ids.push_back(*id);
    } else if (scan.take('[')) {
        if (!scan.take(']')) {
            do {
                std::optional<Id> id = Id::NoRequest;
                if (scan.comes('{'))
                    id = requestObject(scan);
                else if (!scan.value())
                    id.reset();
                if (!id)
                    return {};
                ids.push_back(*id);
            } while (scan.take(','));
            if (!scan.take(']'))
                return {};
        }
    }
    if (!scan.atEnd())
        return {};
    return ids;
}

std::vector<RequestIds::Id> RequestIds::spelledBy(std::string_view body)
{
    return body.find("-0") == std::string_view::npos ? std::vector<Id>() : of(body);
}

RequestIds::Id RequestIds::sent(const std::vector<Id>& ids, std::size_t request)
{
    return request < ids.size() ? ids[request] : Id::Other;
}

bool RequestIds::onlyNotifications(std::string_view body)
{
    const auto ids = of(body);
    return !ids.empty() && std::all_of(ids.begin(), ids.end(), [](Id id) { return id == Id::None; });
}

std::string RequestIds::replyText(const json& reply, Id sent)
{
    const auto dump = [](const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); };
    const auto id = reply.is_object() ? reply.find("id") : reply.end();
    if (sent != Id::NegativeZero || id == reply.end() || !id->is_number_integer() || *id != 0)
        return dump(reply);
    // Member by member, in the order the dump keeps, the id as it came.
    std::string text = "{";
    for (auto member = reply.begin(); member != reply.end(); ++member) {
        if (text.size() > 1)
            text += ',';
        text += dump(json(member.key()));
        text += ':';
        text += member == id ? std::string("-0") : dump(member.value());
    }
    return text + '}';
}

} // namespace jsonrpccxx
