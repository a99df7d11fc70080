#pragma once

// Helpers shared by the device service's tests.

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/wait_support.h"

namespace agent_test {

using test_support::waitUntil;

// A file in the test temp folder that no other test process uses: ctest runs
// the cases of one program side by side, and several builds may test at once.
inline std::string processTempPath(const std::string& stem)
{
    return ::testing::TempDir() + stem + "_" + std::to_string(getpid()) + ".txt";
}

// The calls recorded in a simulated welder driver's trace file, without
// their time stamps.
struct DriverTrace
{
    std::string path;

    std::vector<std::string> calls() const
    {
        std::vector<std::string> result;
        std::ifstream in(path);
        long long stamp = 0;
        std::string call;
        while (in >> stamp >> call)
            result.push_back(call);
        return result;
    }

    std::vector<long long> stamps(const std::string& call) const
    {
        std::vector<long long> result;
        std::ifstream in(path);
        long long stamp = 0;
        std::string text;
        while (in >> stamp >> text)
            if (text == call)
                result.push_back(stamp);
        return result;
    }

    std::size_t count(const std::string& call) const
    {
        std::size_t n = 0;
        for (const auto& c : calls())
            n += c == call;
        return n;
    }
};

} // namespace agent_test
