#pragma once

#include <httplib.h>

namespace jsonrpccxx {

// The HTTP library's parsing, routing and answering of one request, without
// its connection handling: the caller owns the connection and decides how
// long it may stay and what it may send.
class HttpRequestProcessor : public httplib::Server
{
public:
    // Reads one request from `stream` and writes its answer; false when no
    // request could be read or the answer not written. `closed` turns true
    // when the client asked to close the connection after this request.
    bool serveOne(httplib::Stream& stream, bool lastOnConnection, bool& closed)
    {
        return process_request(stream, lastOnConnection, closed, nullptr);
    }
};

} // namespace jsonrpccxx
