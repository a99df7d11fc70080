#pragma once

// `pendant run` of a stored installation and program, as a user runs one
// without a window: a process of its own, whose installation starts a
// weld_agent of its own. The direct driver's calls go to the trace named.

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "controller_sim_testing/child_process.h"

namespace generated_programs {

class PendantRun
{
public:
    PendantRun(const std::string& folder, const std::string& installationFile, const std::string& programFile,
        const std::string& trace)
        : m_process({"pendant", {"run", "--installation", installationFile, "--program", programFile},
            {{"POWERSOURCE_SIM_TRACE", trace}, {"QT_QPA_PLATFORM", "offscreen"}, {"XDG_DATA_HOME", folder}}, ""})
    { }

    bool start(std::string* why) { return m_process.start(why); }
    bool running() { return m_process.running(); }
    std::string output() const { return m_process.output(); }

    // Waits until the pendant has ended by itself; kills it when it has
    // not within `limit`.
    bool waitForEnd(std::chrono::seconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (m_process.running()) {
            if (std::chrono::steady_clock::now() >= until) {
                // Its weld_agent would outlive it.
                endWeldAgent(true);
                m_process.kill();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Ends the weld_agent the pendant's installation started, in order
    // (SIGTERM) or abruptly (SIGKILL), and waits until it is gone; false
    // when there was none.
    bool endWeldAgent(bool kill)
    {
        const std::vector<pid_t> agents = childrenNamed(m_process.pid(), "weld_agent");
        for (const pid_t agent : agents)
            ::kill(agent, kill ? SIGKILL : SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (const pid_t agent : agents)
            while (runs(agent) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !agents.empty();
    }

private:
    static std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name)
    {
        std::vector<pid_t> found;
        std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
        for (pid_t child = 0; children >> child;) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string program;
            if (std::getline(comm, program) && program == name)
                found.push_back(child);
        }
        return found;
    }

    // Running, as opposed to gone or only waiting to be reaped.
    static bool runs(pid_t pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto state = text.rfind(')');
        return state != std::string::npos && state + 2 < text.size() && text[state + 2] != 'Z'
            && text[state + 2] != 'X';
    }

    controller_sim_testing::ChildProcess m_process;
};

} // namespace generated_programs
