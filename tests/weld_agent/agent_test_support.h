#pragma once

// Helpers shared by the device service's tests.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include "support/stopped_process.h"
#include "support/wait_support.h"

namespace agent_test {

using test_support::waitUntil;

// A file in the test temp folder that no other test process uses: ctest runs
// the cases of one program side by side, and several builds may test at once.
inline std::string processTempPath(const std::string& stem)
{
    return ::testing::TempDir() + stem + "_" + std::to_string(getpid()) + ".txt";
}

using test_support::StoppedController;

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

    // The time stamp of the last line: the driver's last call.
    long long lastStamp() const
    {
        std::ifstream in(path);
        long long stamp = 0;
        long long last = 0;
        std::string call;
        while (in >> stamp >> call)
            last = stamp;
        return last;
    }
};

// The writes of one coil of the welder at `device`, oldest first, from the
// simulator's record (getModbus's "coil_writes"), on this machine's steady
// clock: when an output went on and off, also across a time the simulator
// was stopped.
struct CoilWrite
{
    std::chrono::steady_clock::time_point at;
    bool on = false;
};

inline std::vector<CoilWrite> coilWrites(const nlohmann::json& modbus, const std::string& device, int address)
{
    std::vector<CoilWrite> writes;
    for (const auto& write : modbus.value("coil_writes", nlohmann::json::array())) {
        if (write["device"] == device && write["address"] == address)
            writes.push_back({std::chrono::steady_clock::time_point(std::chrono::milliseconds(write["t_ms"].get<long long>())),
                write["on"].get<bool>()});
    }
    return writes;
}

// Whether the coil was on at `at`, by its last write then; nothing before
// its first write.
inline std::optional<bool> coilOnAt(const std::vector<CoilWrite>& writes, std::chrono::steady_clock::time_point at)
{
    std::optional<bool> on;
    for (const CoilWrite& write : writes)
        if (write.at <= at)
            on = write.on;
    return on;
}

// The first write of the coil at or after `from` that switched it to `on`.
inline std::optional<std::chrono::steady_clock::time_point> firstWrite(
    const std::vector<CoilWrite>& writes, bool on, std::chrono::steady_clock::time_point from)
{
    for (const CoilWrite& write : writes)
        if (write.on == on && write.at >= from)
            return write.at;
    return std::nullopt;
}

inline long long millisecondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

} // namespace agent_test
