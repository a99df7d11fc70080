#pragma once

// What a test does to the welder of the weld_agent a pendant started (it
// listens on 127.0.0.1:30303 in the test's own network).

#include <httplib.h>

#include "pendant_process_support.h"

namespace pendant_test {

// Gives weld_agent a machine it knows no welder for, as the installation
// would, as soon as it listens; true once it has answered.
inline bool deselectWeldAgentsWelder(int timeoutMs)
{
    httplib::Client client("127.0.0.1", 30303);
    client.set_connection_timeout(0, 200000);
    return pollFor(
        [&] {
            const auto response = client.Post("/jsonrpc",
                R"({"jsonrpc":"2.0","id":1,"method":"setVendorName","params":["OTC DM 350"]})", "application/json");
            return response && response->status == 200;
        },
        timeoutMs);
}

} // namespace pendant_test
