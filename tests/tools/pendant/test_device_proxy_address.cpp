// Whether `pendant run` waits for a device service, and where it asks.

#include <gtest/gtest.h>

#include "device_proxy_address.h"

namespace {

// Each row hands one script text to find(), and the test starts no server, so a row passes or
// fails on the text alone.
TEST(DeviceProxyAddress, FoundOnlyForALiteralUrlOnThisMachine)
{
    struct Case
    {
        const char* script;
        const char* host; // nullptr: no address
        int port;
        const char* path;
    };
    // Most refused rows differ from an accepted URL in one respect: a host other than this
    // machine, https, port 303030 (above 65535), no port, no path, a space in the path, or a
    // literal that is never closed. The port and path of a refused row are not compared.
    const Case cases[] = {
        {"local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\n", "127.0.0.1", 30303,
            "/jsonrpc"},
        {"p = sched.jsonrpc.proxy( \"http://localhost:8080/a/b\")", "localhost", 8080, "/a/b"},
        {"p = sched.jsonrpc.proxy('http://localhost:1/')", "localhost", 1, "/"},
        // The first call that names a service here counts.
        {"a = sched.jsonrpc.proxy(url)\nb = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')", "127.0.0.1", 30303,
            "/jsonrpc"},
        {"sleep(1)\n", nullptr, 0, nullptr},
        {"", nullptr, 0, nullptr},
        {"p = sched.jsonrpc.proxy('http://10.0.0.5:30303/jsonrpc')", nullptr, 0, nullptr},
        {"p = sched.jsonrpc.proxy('https://127.0.0.1:30303/jsonrpc')", nullptr, 0, nullptr},
        {"p = sched.jsonrpc.proxy('http://127.0.0.1:303030/jsonrpc')", nullptr, 0, nullptr},
        {"p = sched.jsonrpc.proxy('http://127.0.0.1/jsonrpc')", nullptr, 0, nullptr},
        {"p = sched.jsonrpc.proxy('http://127.0.0.1:30303')", nullptr, 0, nullptr},
        {"p = sched.jsonrpc.proxy('http://127.0.0.1:30303/json rpc')", nullptr, 0, nullptr},
        {"p = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc", nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto address = DeviceProxyAddress::find(c.script);
        // This must be an ASSERT: a mismatch ends the test here, before the lines below read an
        // empty address or compare with a null host.
        ASSERT_EQ(address.has_value(), c.host != nullptr);
        if (!address)
            continue;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->path, c.path);
    }
}

} // namespace
