#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A JSON-RPC request whose one parameter is a text, written piece by piece
// straight from that text, escaped as it goes: a script of many megabytes
// is sent without a copy of it, escaped or not, ever being made. The bytes
// are those of nlohmann's compact dump of the same request.
class JsonTextCall
{
public:
    // Throws std::runtime_error, naming the method and the first bad byte,
    // when the text is not UTF-8 (JSON cannot carry it).
    JsonTextCall(long long id, const std::string& method, const std::string& text);

    // The whole request's length.
    std::size_t size() const { return size_; }
    // The request's bytes from `offset` on, some kilobytes at a time; empty
    // at the end. Each offset asked must follow the last piece given
    // (0 starts again from the beginning); any other gives nothing.
    std::string_view piece(std::size_t offset);

private:
    std::string head_;
    const std::string& text_;
    std::size_t size_ = 0;
    std::size_t given_ = 0;
    std::size_t textAt_ = 0;
    bool tailGiven_ = false;
    std::string buffer_;
};
