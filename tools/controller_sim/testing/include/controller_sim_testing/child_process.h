#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace controller_sim_testing {

// A program that a test starts, watches and ends: its standard output and
// error go to a file the test can read back. Ending the test object ends
// the program.
class ChildProcess
{
public:
    struct Options
    {
        std::string program; // path; a bare name is looked up in binDir()
        std::vector<std::string> args;
        std::map<std::string, std::string> env; // added to (or replacing) the test's environment
        // Empty: a fresh file under WELD_TEST_LOGS (a test program's own
        // folder of logs), else WELD_TEST_ARTIFACTS, else /tmp.
        std::string outputFile;
    };

    explicit ChildProcess(Options options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program (again, after it ended); false with a reason when
    // it cannot be started.
    bool start(std::string* why = nullptr);
    // SIGTERM, then waits up to `grace` (SIGKILL after it); true when the
    // program ended by itself with exit code 0.
    bool stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // SIGKILL and wait: an abrupt end, as when a machine loses power.
    void kill();
    bool running();

    pid_t pid() const { return pid_; }
    // Exit code of the last run, or -signal when a signal ended it.
    int exitStatus() const { return exitStatus_; }
    // What the latest run has written so far (the file keeps every run).
    std::string output() const;
    const std::string& outputFile() const { return options_.outputFile; }
    // Waits until the output holds `text` (true) or the time is up or the
    // program has ended without it (false).
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);

    // $WELD_BIN_DIR, where the build puts the programs.
    static std::string binDir();
    // Waits until something accepts connections on 127.0.0.1:port.
    static bool waitForPort(int port, std::chrono::milliseconds timeout);
    // Waits until nothing accepts connections on 127.0.0.1:port any more.
    static bool waitForPortClosed(int port, std::chrono::milliseconds timeout);

private:
    bool reap(bool block);

    Options options_;
    pid_t pid_ = -1;
    int exitStatus_ = 0;
    size_t outputOffset_ = 0;
};

} // namespace controller_sim_testing
