#include "fuzz_mutator.h"

#include <algorithm>
#include <iterator>

namespace fuzz {
namespace {

// Large enough to pass every size limit of the fronts.
constexpr std::size_t kMaxInput = 3 * 1024 * 1024;

// Bits of HTTP and JSON-RPC worth putting anywhere: framing, limits, number
// forms that do not fit a type, and characters that need escaping.
const char* const kTokens[] = {
    "\r\n",
    "\r\n\r\n",
    "Transfer-Encoding: chunked\r\n",
    "Content-Length: ",
    "Content-Encoding: gzip\r\n",
    "Connection: close\r\n",
    "Expect: 100-continue\r\n",
    "X-Velk-Session: ",
    "POST /jsonrpc HTTP/1.1\r\n",
    "GET / HTTP/1.0\r\n",
    "0\r\n\r\n",
    "ffffffffffffffff\r\n",
    "{",
    "}",
    "[",
    "]",
    "\"",
    ",",
    ":",
    "\\u0000",
    "\\ud800",
    "\"jsonrpc\":\"2.0\"",
    "\"id\":",
    "\"method\":",
    "\"params\":",
    "null",
    "true",
    "-1",
    "0",
    "1e400",
    "-1e-400",
    "9223372036854775808",
    "-9223372036854775809",
    "4294967296",
    "1.7976931348623157e308",
    "NaN",
    "\xff\xfe",
};

} // namespace

Mutator::Mutator(unsigned long long seed, std::vector<std::string> corpus)
    : random_(seed)
    , corpus_(std::move(corpus))
{ }

std::size_t Mutator::below(std::size_t n)
{
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
}

std::string Mutator::next()
{
    std::string input = corpus_[below(corpus_.size())];
    const std::size_t changes = 1 + below(8);
    for (std::size_t i = 0; i < changes; ++i)
        mutateOnce(input);
    if (input.size() > kMaxInput)
        input.resize(kMaxInput);
    return input;
}

void Mutator::mutateOnce(std::string& input)
{
    const std::size_t at = below(input.size() + 1);
    switch (below(9)) {
    case 0: // flip a bit
        if (!input.empty())
            input[below(input.size())] ^= static_cast<char>(1u << below(8));
        break;
    case 1: // any byte
        if (!input.empty())
            input[below(input.size())] = static_cast<char>(below(256));
        break;
    case 2: // insert a few bytes
        input.insert(at, std::string(1 + below(4), static_cast<char>(below(256))));
        break;
    case 3: // delete a range
        if (!input.empty())
            input.erase(below(input.size()), 1 + below(16));
        break;
    case 4: // a token
        input.insert(at, kTokens[below(std::size(kTokens))]);
        break;
    case 5: { // repeat a range many times: deep nesting, long lines, big bodies
        if (input.empty())
            break;
        const std::size_t from = below(input.size());
        const std::string part = input.substr(from, 1 + below(8));
        const std::size_t times = 1 + below(below(2) ? 100 : 100000);
        std::string run;
        run.reserve(part.size() * times);
        for (std::size_t i = 0; i < times && run.size() < kMaxInput; ++i)
            run += part;
        input.insert(at, run);
        break;
    }
    case 6: { // splice another input in
        const std::string& other = corpus_[below(corpus_.size())];
        const std::size_t from = below(other.size());
        input.insert(at, other.substr(from, below(other.size() - from + 1)));
        break;
    }
    case 7: // cut the end
        input.resize(at);
        break;
    default: { // change a number
        const auto digit = std::find_if(
            input.begin() + static_cast<std::ptrdiff_t>(at), input.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digit != input.end())
            *digit = static_cast<char>('0' + below(10));
        break;
    }
    }
}

} // namespace fuzz
