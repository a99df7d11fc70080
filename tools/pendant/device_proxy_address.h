#pragma once

#include <optional>
#include <string>

// Where a robot script reaches a device service on this machine: the first
// `sched.jsonrpc.proxy('http://127.0.0.1:PORT/PATH')` (or localhost, either
// quote) in it. A plain text search: a program of many woven seams is tens of
// megabytes of script, and the proxy is made near its head, if at all.
struct DeviceProxyAddress
{
    std::string host;
    int port = 0;
    std::string path;

    static std::optional<DeviceProxyAddress> find(const std::string& script);
};
