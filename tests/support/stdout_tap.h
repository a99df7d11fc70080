#pragma once

// What this process writes to its standard output while a test looks,
// readable at any moment. GoogleTest's capture can be read once only, as it
// ends, so a test cannot wait with it for a line that another thread (the
// device model's workers, say) writes later: it would judge what it read at
// once. The tap sends standard output to a file of its own and reads that
// file whenever asked, until it goes away.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace test_support {

class StdoutTap
{
public:
    StdoutTap()
        : path_(::testing::TempDir() + "stdout_tap_" + std::to_string(getpid()) + "_"
            + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt")
    {
        std::fflush(stdout);
        file_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        saved_ = ::dup(STDOUT_FILENO);
        if (file_ >= 0 && saved_ >= 0)
            ::dup2(file_, STDOUT_FILENO);
    }
    ~StdoutTap()
    {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
        if (file_ >= 0)
            ::close(file_);
        std::remove(path_.c_str());
    }
    StdoutTap(const StdoutTap&) = delete;
    StdoutTap& operator=(const StdoutTap&) = delete;

    // Everything written so far.
    std::string text() const
    {
        std::ifstream in(path_);
        std::stringstream written;
        written << in.rdbuf();
        return written.str();
    }

    bool holds(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
    const std::string path_;
    int file_ = -1;
    int saved_ = -1;
};

} // namespace test_support
