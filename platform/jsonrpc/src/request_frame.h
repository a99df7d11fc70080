#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "jsonrpccxx/http_serving_limits.h"

namespace jsonrpccxx {

// Where one HTTP request ends in the bytes received so far. The poll loop
// asks it after every read, so that a worker is handed a request only once
// all of it is in. It reads the request line and the framing headers as
// the HTTP library will read them, and refuses framing that could be read
// two ways (differing lengths, a length with a sign, a transfer coding other
// than chunked), and lines the library would skip or misread (a bare line
// feed, a NUL), before the library sees it.
class RequestFrame
{
public:
    enum class Verdict {
        Incomplete, // more bytes are needed
        Complete, // the request ends at end()
        Refused, // answer refusal() and close the connection
    };

    explicit RequestFrame(const HttpServingLimits& limits);

    // Judges the request at the front of `received`. Header lines that the
    // front handles itself are renamed in place (same length, so the body
    // never moves): "Expect" (the loop sends "100 Continue") and "Range"
    // (an answer is always sent whole).
    Verdict judge(std::string& received);
    // As judge(), once the client has closed its side: a body without a
    // stated length ends there.
    Verdict judgeAtEnd(std::string& received);
    // Forgets the request, for the next one on the connection.
    void reset() { *this = RequestFrame(*limits_); }

    bool headersComplete() const { return headerEnd_ != 0; }
    // Just past the request; valid once Complete.
    std::size_t end() const { return end_; }
    // The HTTP status of a Refused request.
    int refusal() const { return refusal_; }
    // True when the connection must close after the answer: the body
    // announced is over the limit, so what follows is still that body.
    bool closeAfterAnswer() const { return closeAfter_; }
    // The size of the whole request where its headers state it (0 when
    // not), so the buffer can be made that large at once.
    std::size_t announcedSize() const { return announcedSize_; }
    // Where the body begins; valid once the headers are in.
    std::size_t bodyStart() const { return headerEnd_; }
    // The body's length where the headers state it (0 when not).
    std::size_t announcedBody() const { return body_ == Body::Length ? length_ : 0; }
    // Whether the body comes in chunks, its bytes between chunk lines.
    bool chunked() const { return body_ == Body::Chunked; }
    // True once while the client waits for "100 Continue" before sending
    // its body.
    bool takeContinueRequest();

    // The body a chunked request's `wire` (its bytes from the first chunk
    // line to the end, as judge() has found them whole) carries; nothing
    // when it is longer than `limit`.
    static std::optional<std::string> joinChunks(std::string_view wire, std::size_t limit);

private:
    enum class Body { None, Length, Chunked, UntilClosed };

    Verdict judgeHeaders(std::string& received);
    Verdict judgeChunks(const std::string& received);
    Verdict refuse(int status);
    Verdict complete(std::size_t end);

    const HttpServingLimits* limits_;
    std::size_t headerEnd_ = 0;
    // The start of the line or chunk being read, and how far the search
    // for its end has come: a line sent a byte at a time is searched once.
    std::size_t scanned_ = 0;
    std::size_t searched_ = 0;
    Body body_ = Body::None;
    std::size_t length_ = 0;
    std::size_t end_ = 0;
    std::size_t announcedSize_ = 0;
    int refusal_ = 0;
    bool closeAfter_ = false;
    bool continueWanted_ = false;
    bool chunksDone_ = false;
};

} // namespace jsonrpccxx
