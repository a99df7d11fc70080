#include "request_frame.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace jsonrpccxx {
namespace {

// A chunk's size line: some hex digits and perhaps extensions. Far longer
// ones are no chunk size.
constexpr std::size_t kMaxChunkLine = 1024;
// Digits of a length that still fits the arithmetic; bodies that long are
// over every limit anyway.
constexpr std::size_t kMaxLengthDigits = 18;
// The longest line of a head that the HTTP library reads, its line end
// included: it answers a longer request line with 414 and a longer header
// line with 400, however little the head holds in all. The front refuses
// either as soon as it has grown that long, saying why.
constexpr std::size_t kMaxLineBytes = 8192;

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The methods whose requests the HTTP library reads a body for; the first
// group also without a stated length, up to the end of the connection.
bool readsBodyUntilClosed(std::string_view method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "PRI";
}

bool readsStatedBody(std::string_view method)
{
    return readsBodyUntilClosed(method) || method == "DELETE";
}

// The next '\n' in [from, limit) of `text`, or npos.
std::size_t lineEnd(const std::string& text, std::size_t from, std::size_t limit)
{
    limit = std::min(limit, text.size());
    if (from >= limit)
        return std::string::npos;
    const void* found = std::memchr(text.data() + from, '\n', limit - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : std::string::npos;
}

} // namespace

RequestFrame::RequestFrame(const HttpServingLimits& limits)
    : limits_(&limits)
{ }

bool RequestFrame::takeContinueRequest()
{
    const bool wanted = continueWanted_;
    continueWanted_ = false;
    return wanted;
}

RequestFrame::Verdict RequestFrame::refuse(int status)
{
    refusal_ = status;
    continueWanted_ = false;
    return Verdict::Refused;
}

RequestFrame::Verdict RequestFrame::complete(std::size_t end)
{
    end_ = end;
    continueWanted_ = false;
    return Verdict::Complete;
}

RequestFrame::Verdict RequestFrame::judge(std::string& received)
{
    if (refusal_)
        return Verdict::Refused;
    if (end_)
        return Verdict::Complete;
    if (!headerEnd_) {
        // The library reads lines up to '\n' and takes the first one that
        // is only "\r\n", after the request line, as the end of the headers.
        // It skips a line ended by a bare '\n' and would wait for ever for
        // the end of headers written that way, and it takes a NUL into a
        // header's value: both are refused as soon as their line is in.
        for (;;) {
            const std::size_t end = lineEnd(received, std::max(scanned_, searched_), limits_->maxHeaderBytes);
            // The line's length with its end, or, while its end is still
            // to come, at least one byte more than has come of it.
            const std::size_t line = (end == std::string::npos ? received.size() : end) + 1 - scanned_;
            if (line > kMaxLineBytes)
                return refuse(scanned_ == 0 ? 414 : 431);
            if (end == std::string::npos) {
                if (received.size() > limits_->maxHeaderBytes)
                    return refuse(431);
                searched_ = received.size();
                return Verdict::Incomplete;
            }
            if (end == scanned_ || received[end - 1] != '\r'
                || std::memchr(received.data() + scanned_, '\0', end - scanned_))
                return refuse(400);
            const bool blank = end == scanned_ + 1;
            const bool first = scanned_ == 0;
            scanned_ = end + 1;
            if (!first && blank) {
                headerEnd_ = scanned_;
                break;
            }
        }
        const Verdict headers = judgeHeaders(received);
        if (headers != Verdict::Incomplete)
            return headers;
        scanned_ = searched_ = headerEnd_;
    }
    switch (body_) {
    case Body::None:
        return complete(headerEnd_);
    case Body::Length:
        return received.size() >= headerEnd_ + length_ ? complete(headerEnd_ + length_) : Verdict::Incomplete;
    case Body::Chunked:
        return judgeChunks(received);
    case Body::UntilClosed:
        return received.size() - headerEnd_ > limits_->maxBodyWireBytes() ? refuse(413) : Verdict::Incomplete;
    }
    return Verdict::Incomplete;
}

RequestFrame::Verdict RequestFrame::judgeAtEnd(std::string& received)
{
    const Verdict verdict = judge(received);
    if (verdict == Verdict::Incomplete && headerEnd_ && body_ == Body::UntilClosed)
        return complete(received.size());
    return verdict;
}

RequestFrame::Verdict RequestFrame::judgeHeaders(std::string& received)
{
    const std::string_view all(received.data(), headerEnd_);
    const std::size_t requestLineEnd = all.find('\n') + 1;
    const std::string_view method = all.substr(0, all.find(' '));

    std::string_view length;
    bool chunked = false;
    bool transferCoded = false;
    bool expectsContinue = false;
    for (std::size_t at = requestLineEnd; at < headerEnd_ - 2;) {
        const std::size_t end = all.find('\n', at);
        std::string_view line = all.substr(at, end - at);
        const std::size_t nameStart = at;
        at = end + 1;
        line.remove_suffix(1); // every line ends in "\r\n" by now
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && isBlank(value.front()))
            value.remove_prefix(1);

        if (sameLetters(name, "Content-Length")) {
            const bool digits = !value.empty() && value.size() <= kMaxLengthDigits
                && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits || (!length.empty() && std::stoull(std::string(length)) != std::stoull(std::string(value))))
                return refuse(400);
            length = value;
        } else if (sameLetters(name, "Transfer-Encoding")) {
            if (transferCoded || !sameLetters(value, "chunked"))
                return refuse(400);
            transferCoded = chunked = true;
        } else if (sameLetters(name, "Content-Encoding")) {
            // A compressed body is decoded by the library without any
            // bound, so none is taken: these services' clients send plain
            // JSON.
            if (!sameLetters(value, "identity"))
                return refuse(415);
        } else if (sameLetters(name, "Expect") || sameLetters(name, "Range")) {
            // The front sends "100 Continue" itself when the body is still
            // to come; an answer is never cut to a range. The library must
            // see neither header: it is renamed, which keeps every byte
            // where it was.
            expectsContinue = expectsContinue || value == "100-continue";
            received[nameStart] = 'X';
        }
    }

    if (chunked && readsStatedBody(method)) {
        body_ = Body::Chunked;
    } else if (!length.empty() && readsStatedBody(method)) {
        length_ = static_cast<std::size_t>(std::stoull(std::string(length)));
        if (length_ > limits_->maxBodyBytes) {
            // Handed over without its body: the library refuses it for its
            // length alone, and the connection ends after that answer.
            closeAfter_ = true;
            return complete(headerEnd_);
        }
        body_ = Body::Length;
        announcedSize_ = headerEnd_ + length_;
    } else if (readsBodyUntilClosed(method)) {
        body_ = Body::UntilClosed;
    }
    continueWanted_ = expectsContinue && body_ != Body::None;
    return Verdict::Incomplete;
}

// Walks the chunks received so far, from where the last call stopped. The
// library reads a chunk's size as hex digits, its data, then a line that
// must be empty; a size of 0 and one empty line end the body.
RequestFrame::Verdict RequestFrame::judgeChunks(const std::string& received)
{
    for (;;) {
        if (received.size() - headerEnd_ > limits_->maxBodyWireBytes())
            return refuse(413);
        const std::size_t end = lineEnd(received, std::max(scanned_, searched_), scanned_ + kMaxChunkLine);
        if (end == std::string::npos) {
            if (received.size() - scanned_ > kMaxChunkLine)
                return refuse(400);
            searched_ = received.size();
            return Verdict::Incomplete;
        }
        const std::string_view line(received.data() + scanned_, end - scanned_);
        if (chunksDone_) {
            // No trailers: the library takes none.
            return line == "\r" ? complete(end + 1) : refuse(400);
        }
        std::size_t digits = 0;
        std::size_t size = 0;
        while (digits < line.size() && std::isxdigit(static_cast<unsigned char>(line[digits]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[digits])));
            size = size * 16 + static_cast<std::size_t>(c <= '9' ? c - '0' : c - 'a' + 10);
            if (++digits > 15)
                return refuse(400);
        }
        const char after = digits < line.size() ? line[digits] : '\n';
        if (digits == 0 || (after != '\n' && after != '\r' && after != ';' && !isBlank(after)))
            return refuse(400);
        if (size == 0) {
            chunksDone_ = true;
            scanned_ = searched_ = end + 1;
            continue;
        }
        if (size > limits_->maxBodyWireBytes())
            return refuse(413);
        const std::size_t dataEnd = end + 1 + size;
        if (received.size() < dataEnd + 2)
            return Verdict::Incomplete;
        if (received.compare(dataEnd, 2, "\r\n") != 0)
            return refuse(400);
        scanned_ = searched_ = dataEnd + 2;
    }
}

// The frame has checked the chunks: each a size line (hex digits, perhaps
// extensions), its data and CR LF; a size of 0 ends them.
std::optional<std::string> RequestFrame::joinChunks(std::string_view wire, std::size_t limit)
{
    std::string body;
    std::size_t at = 0;
    for (;;) {
        const std::size_t lineEnd = wire.find('\n', at);
        if (lineEnd == std::string_view::npos)
            return std::nullopt;
        std::size_t size = 0;
        std::size_t digit = at;
        while (digit < lineEnd && std::isxdigit(static_cast<unsigned char>(wire[digit]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(wire[digit])));
            size = size * 16 + static_cast<std::size_t>(c <= '9' ? c - '0' : c - 'a' + 10);
            if (size > limit)
                return std::nullopt;
            ++digit;
        }
        if (size == 0)
            return body;
        if (body.size() + size > limit || lineEnd + 1 + size > wire.size())
            return std::nullopt;
        body.append(wire.substr(lineEnd + 1, size));
        at = lineEnd + 1 + size + 2;
    }
}

} // namespace jsonrpccxx
