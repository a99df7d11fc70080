#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "jsonrpccxx/common.h"

namespace jsonrpccxx {

// What one request body may hold. Far above any real call, and low enough
// that no body can exhaust the memory or the stack of a server: nlohmann's
// copy and dump recurse once per nesting level.
constexpr std::size_t kMaxRequestBytes = 1024 * 1024;
constexpr std::size_t kMaxNestingDepth = 64;
// Calls in one batch, and the time a batch may take: one client's batch
// must not hold a worker for longer than a single slow call would.
constexpr std::size_t kMaxBatchCalls = 100;
constexpr std::chrono::milliseconds kMaxBatchTime{5000};
// How much of a client's text an error message repeats.
constexpr std::size_t kMaxEchoLength = 200;

// How long a client waits for the answer to a request of `bytes`: `base`,
// and a second more for every megabyte, so that a script of many megabytes
// is not given up on while the server still reads and checks it.
std::chrono::milliseconds AnswerTimeFor(std::size_t bytes, std::chrono::milliseconds base);

// Parses a request body. Bodies over the size or nesting limit throw
// JsonRpcException(invalid_request); text that is not JSON, or holds a
// number that does not fit a double, throws JsonRpcException(parse_error).
// Nothing else is thrown.
json ParseRequestBody(const std::string& body, std::size_t maxBytes = kMaxRequestBytes);

// Refuses a batch of more than kMaxBatchCalls calls as a whole, before any
// of it runs: throws JsonRpcException(invalid_request). Anything else
// passes.
void RefuseOversizedBatch(const json& request);

// A short, printable prefix of text a client sent, for an error message:
// control characters are escaped and anything past the echo limit is cut
// (marked by "...").
std::string ShortEcho(const std::string& text);

} // namespace jsonrpccxx
