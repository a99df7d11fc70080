/*
 * Runs a program with fork and execve, its output appended to a file, and follows it through its
 * pid. A positive pid_ means a child not yet collected; reap() is the one place that collects it,
 * records its exit status and clears pid_. running(), stop() and kill() all go through reap(), so
 * even asking whether the program runs can change that state. output() reads the file from the
 * offset start() noted, and the port helpers work apart from any child.
 */
#include "controller_sim_testing/child_process.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace controller_sim_testing {

namespace {

using Clock = std::chrono::steady_clock;

// Program "/opt/bin/tool" in process 4242 gives "/tmp/tool-4242-0.log" when neither variable is
// set. The pid keeps test programs running side by side apart, the counter the objects within one.
std::string freshOutputPath(const std::string& program)
{
    static std::atomic<int> counter{0};
    // A test program's own folder of logs, where it keeps those of its
    // failing tests only; a program that is no test (a demo) writes beside
    // the other artifacts.
    const char* logs = std::getenv("WELD_TEST_LOGS");
    const char* artifacts = std::getenv("WELD_TEST_ARTIFACTS");
    // A variable that is set but empty counts as unset.
    std::string dir = logs && *logs ? logs : artifacts && *artifacts ? artifacts : "/tmp";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string base = program.substr(program.find_last_of('/') + 1);
    return dir + "/" + base + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".log";
}

// The kernel completes the connection for a listening socket, so this can succeed before the
// program has called accept().
bool portAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

ChildProcess::ChildProcess(Options options)
    : options_(std::move(options))
{
    // Both names are settled once here, so every later start() runs the same program and appends
    // to the same file.
    if (options_.program.find('/') == std::string::npos)
        options_.program = binDir() + "/" + options_.program;
    if (options_.outputFile.empty())
        options_.outputFile = freshOutputPath(options_.program);
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0)
        stop(std::chrono::seconds(2));
}

std::string ChildProcess::binDir()
{
    const char* dir = std::getenv("WELD_BIN_DIR");
    return dir ? dir : ".";
}

bool ChildProcess::start(std::string* why)
{
    // running() also collects a child that has ended by itself, which is what lets start() be
    // called again after it.
    if (running()) {
        if (why)
            *why = "already running";
        return false;
    }
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls are allowed.
    std::vector<std::string> argStrings = {options_.program};
    argStrings.insert(argStrings.end(), options_.args.begin(), options_.args.end());
    // These pointers lead into argStrings, which must not change or go away before execve; envp
    // depends on envStrings in the same way.
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Split at the first '=' only: "A=b=c" gives key A and value "b=c".
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : options_.env)
        env[key] = value;
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : env)
        envStrings.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const int out = ::open(options_.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    struct stat before
    { };
    const size_t offset = ::fstat(out, &before) == 0 ? static_cast<size_t>(before.st_size) : 0;
    if (out < 0) {
        if (why)
            *why = options_.outputFile + ": " + std::strerror(errno);
        return false;
    }
    // Checked before the fork so the caller gets a reason; a failure of execve itself shows only
    // as exit code 127.
    if (::access(options_.program.c_str(), X_OK) != 0) {
        ::close(out);
        if (why)
            *why = options_.program + ": " + std::strerror(errno);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out);
        if (why)
            *why = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        // A signal mask survives execve: if the calling thread blocked SIGTERM, the child would
        // inherit that and stop() would have to wait out its grace.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    // The file's size before this run: after an earlier run of 1200 bytes, output() starts at byte
    // 1200, so old text can't satisfy waitForOutput().
    outputOffset_ = offset;
    pid_ = pid;
    exitStatus_ = 0;
    return true;
}

bool ChildProcess::reap(bool block)
{
    if (pid_ <= 0)
        return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == 0)
        return false;
    // Exit code 3 is stored as 3, an end by SIGKILL (9) as -9.
    if (r == pid_)
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    // Once collected, the pid may be given to another process, so it must not be signalled again.
    pid_ = -1;
    return true;
}

bool ChildProcess::running()
{
    return pid_ > 0 && !reap(false);
}

bool ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (!running())
        return exitStatus_ == 0;
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        // A program that leaves SIGTERM to its default action ends with -15, so this returns
        // false; true needs a handler that exits with 0.
        if (reap(false))
            return exitStatus_ == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill();
    return false;
}

void ChildProcess::kill()
{
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    // Blocks until the child is collected, so no zombie stays behind and start() can follow at
    // once.
    reap(true);
}

std::string ChildProcess::output() const
{
    std::ifstream in(options_.outputFile);
    in.seekg(static_cast<std::streamoff>(outputOffset_));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (output().find(text) != std::string::npos)
            return true;
        // Reads the output once more, because the program may have written the text and ended
        // after the read above.
        if (!running() || Clock::now() >= deadline)
            return output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The port is tried before the clock is looked at, so a timeout of zero still makes one attempt.
bool ChildProcess::waitForPort(int port, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (!portAccepts(port)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ChildProcess::waitForPortClosed(int port, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (portAccepts(port)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace controller_sim_testing
