#pragma once

// A process of a test (the simulated controller) stopped for a while.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include "support/wait_support.h"

namespace test_support {

// A controller stopped (SIGSTOP) for as long as this lives, and continued.
// The signal takes effect a moment after it is sent: on a loaded machine the
// controller could still answer a request sent right after it, so the
// controller counts as stopped once the system says it is.
class StoppedController
{
public:
    explicit StoppedController(pid_t pid)
        : pid_(pid)
    {
        ::kill(pid_, SIGSTOP);
        EXPECT_TRUE(waitUntil([this] { return stopped(); }, std::chrono::seconds(10)))
            << "the controller did not stop";
    }
    ~StoppedController() { ::kill(pid_, SIGCONT); }
    StoppedController(const StoppedController&) = delete;
    StoppedController& operator=(const StoppedController&) = delete;

private:
    // Every thread's state letter in /proc/PID/task/TID/stat, after the
    // command's name in parentheses, is 'T'.
    bool stopped() const
    {
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            std::ifstream stat(task.path() / "stat");
            std::string text;
            std::getline(stat, text);
            const auto close = text.rfind(')');
            if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'T')
                return false;
        }
        return !error;
    }

    pid_t pid_;
};

} // namespace test_support
