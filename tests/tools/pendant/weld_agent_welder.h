#pragma once

// What a test does to the welder of the weld_agent a pendant started (it
// listens on 127.0.0.1:30303 in the test's own network).

#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "pendant_process_support.h"

namespace pendant_test {

// Calls one of weld_agent's methods, as another client would, as soon as
// it listens; true once it has answered.
inline bool tellWeldAgent(const std::string& method, const nlohmann::json& params, int timeoutMs = 5000)
{
    httplib::Client client("127.0.0.1", 30303);
    client.set_connection_timeout(0, 200000);
    const std::string request
        = nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump();
    return pollFor(
        [&] {
            const auto response = client.Post("/jsonrpc", request, "application/json");
            return response && response->status == 200;
        },
        timeoutMs);
}

// Gives weld_agent a machine it knows no welder for, as the installation
// would, as soon as it listens; true once it has answered.
inline bool deselectWeldAgentsWelder(int timeoutMs)
{
    return tellWeldAgent("setVendorName", {"OTC DM 350"}, timeoutMs);
}

} // namespace pendant_test
