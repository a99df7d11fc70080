/*
 * Bounds what a JSON-RPC request may cost the server. ParseRequestBody checks the byte count
 * first, then the bracket nesting, and only then builds the JSON tree, so each cheap check shields
 * the dearer step after it. RefuseOversizedBatch needs the parsed tree and so comes later. A
 * passed limit is thrown as invalid_request, while text the parser rejects becomes parse_error,
 * quoted through ShortEcho.
 */
#include "jsonrpccxx/request_limits.h"

#include <cstdio>

#include "jsonrpccxx/json_rpc_exception.h"

namespace jsonrpccxx {
namespace {

// The deepest nesting of arrays and objects in the text, counted without
// parsing (brackets inside strings do not count), stopping early once the
// limit is passed.
std::size_t NestingDepth(const std::string& text)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > kMaxNestingDepth)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            // A stray closer leaves the depth at 0, since the unsigned count would wrap around;
            // the parser rejects such text later.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

} // namespace

std::chrono::milliseconds AnswerTimeFor(std::size_t bytes, std::chrono::milliseconds base)
{
    // Whole division gives one extra millisecond per full 1000 bytes: 2500 bytes add 2 ms, 999 add
    // none.
    return base + std::chrono::milliseconds(bytes / 1000);
}

json ParseRequestBody(const std::string& body, std::size_t maxBytes)
{
    if (body.size() > maxBytes)
        throw JsonRpcException(invalid_request, "invalid request: body exceeds " + std::to_string(maxBytes) + " bytes");
    if (NestingDepth(body) > kMaxNestingDepth)
        throw JsonRpcException(
            invalid_request, "invalid request: nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
    try {
        return json::parse(body);
    } catch (const json::exception& e) {
        // Syntax errors and numbers out of a double's range alike; the parser's
        // text quotes the offending token, which may be as long as the body.
        throw JsonRpcException(parse_error, "parse error: " + ShortEcho(e.what()));
    } catch (const std::exception& e) {
        throw JsonRpcException(parse_error, "parse error: " + ShortEcho(e.what()));
    }
}

void RefuseOversizedBatch(const json& request)
{
    // The array test comes first because size() of an object would count its members.
    if (request.is_array() && request.size() > kMaxBatchCalls)
        throw JsonRpcException(
            invalid_request, "invalid request: a batch holds at most " + std::to_string(kMaxBatchCalls) + " calls");
}

std::string ShortEcho(const std::string& text)
{
    std::string echo;
    for (const char c : text) {
        // Tested before each character, so an escape begun one short of the limit can overshoot it
        // by three, before the dots.
        if (echo.size() >= kMaxEchoLength) {
            echo += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            echo += escaped;
        } else {
            echo += c;
        }
    }
    return echo;
}

} // namespace jsonrpccxx
