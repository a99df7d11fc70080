/*
 * Scans a script for the first proxy call with a usable local address. find() steps from one
 * occurrence of the call to the next, and addressAt() reads the argument there with a single
 * advancing index. A call that does not fit is passed over, so a later one may still match.
 */
#include "device_proxy_address.h"

#include <cctype>

namespace {

constexpr const char* kCall = "sched.jsonrpc.proxy(";

// On a mismatch `at` stays put, which lets the host loop try its next name at the same place.
bool takes(const std::string& text, std::size_t& at, const std::string& word)
{
    if (text.compare(at, word.size(), word) != 0)
        return false;
    at += word.size();
    return true;
}

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The address of the call whose argument starts at `at`, when it is a
// literal URL of a service on this machine.
std::optional<DeviceProxyAddress> addressAt(const std::string& script, std::size_t at)
{
    while (at < script.size() && isBlank(script[at]))
        ++at;
    if (at >= script.size() || (script[at] != '\'' && script[at] != '"'))
        return std::nullopt;
    ++at;
    DeviceProxyAddress address;
    if (!takes(script, at, "http://"))
        return std::nullopt;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        if (takes(script, at, host)) {
            address.host = host;
            break;
        }
    }
    if (address.host.empty() || !takes(script, at, ":"))
        return std::nullopt;
    // Stopping at five digits keeps the port within an int. A sixth digit then fails the test for
    // '/': "30100/" gives 30100, "301000/" gives no address.
    int digits = 0;
    while (at < script.size() && std::isdigit(static_cast<unsigned char>(script[at])) && digits < 5) {
        address.port = address.port * 10 + (script[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || at >= script.size() || script[at] != '/')
        return std::nullopt;
    const std::size_t pathStart = at;
    while (at < script.size() && script[at] != '\'' && script[at] != '"' && !isBlank(script[at]))
        ++at;
    if (at >= script.size() || isBlank(script[at]))
        return std::nullopt;
    // The path keeps its leading slash and leaves out the closing quote.
    address.path = script.substr(pathStart, at - pathStart);
    return address;
}

} // namespace

std::optional<DeviceProxyAddress> DeviceProxyAddress::find(const std::string& script)
{
    const std::string call = kCall;
    for (std::size_t at = script.find(call); at != std::string::npos; at = script.find(call, at + 1)) {
        if (auto address = addressAt(script, at + call.size()))
            return address;
    }
    return std::nullopt;
}
