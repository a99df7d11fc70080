#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "device_proxy_address.h"

namespace httplib {
class Client;
class Result;
} // namespace httplib

// Waits, on a thread of its own, until the device service that a script
// calls is ready for the run: logged into the controller and driving the
// welder the run needs. For a Modbus welder weld_agent tells that by naming
// its welder protocol (`getVendorName`; none, after it was given a machine
// it knows no welder for) and the welder it drives (`getDrivenWelder`: the
// one it drives from its start, at its address and behind the controller
// the run goes to, as the installation names no other), and the controller
// then holds that welder's signals once weld_agent has registered them (see
// awaitWelderSignals); for
// the direct driver's welder ("AOTAI") by naming it as the welder it drives,
// or else by taking its selection (answering it with 0): the installation's
// may not have been carried out yet. weld_agent starts with the
// installation and comes up a little later, so readiness is asked again
// every 100 ms up to a limit; a question asked by then gets as long for its
// answer as weld_agent may take beside a slow controller. weld_agent that
// answers that it drives no welder, or another than the installation's, is
// a refusal at once: nothing of the run's would change that. The window looks at done() from its event loop
// and stays usable meanwhile (Stop cancels the wait); `pendant run` looks
// between its signal checks.
class DeviceServiceWait
{
public:
    // The welder vendor weld_agent selects for the direct driver.
    static const char* const directDriverVendor;
    // How long weld_agent may take to answer: its own request to the
    // controller may take the controller SDK's request time-out (5 s), and
    // the hop to weld_agent and back a little more.
    static const std::chrono::milliseconds answerTime;
    // The signals weld_agent keeps registered on the controller for its
    // Modbus welder, in the order it registers them.
    static const std::vector<std::string>& welderSignals();

    // The welder the run has weld_agent switch, as the installation names it.
    struct Welder
    {
        enum class Kind {
            None, // the run switches no welder through weld_agent (a laser)
            Protocol, // the Modbus welder of weld_agent's welder protocol
            DirectDriver, // the direct driver's welder
        };
        Kind kind = Kind::None;
        // The installation's welding machine, named in a refusal.
        std::string machine;
    };

    // Nothing to wait for when the script reaches no device service:
    // done() at once, no problem. `controllerAdminPort`: where the
    // controller tells which signals it holds; without it a Modbus welder's
    // signals are not awaited.
    DeviceServiceWait(const std::string& script, Welder welder, std::chrono::milliseconds limit,
        std::optional<int> controllerAdminPort = std::nullopt);
    ~DeviceServiceWait();
    DeviceServiceWait(const DeviceServiceWait&) = delete;
    DeviceServiceWait& operator=(const DeviceServiceWait&) = delete;

    bool done() const;
    // How far the wait has come, for a person: how many of its welder's
    // signals the controller holds once weld_agent registers them ("5 of
    // the 14 signals of its welder (192.168.0.2,502) are on the
    // controller"); empty before the controller has told.
    std::string progress() const;
    // Once done: empty when the service is ready, else why the run cannot
    // start ("weld_agent drives no welder ...").
    std::string problem() const;
    // Ends the wait, a question under way too; done() then, with a problem.
    void cancel();
    bool cancelled() const;
    // Blocks until done.
    void waitUntilDone();

private:
    void wait(const DeviceProxyAddress& address, const Welder& welder, std::chrono::milliseconds limit,
        std::optional<int> controllerAdminPort);
    // Empty when weld_agent drives the welder the installation names (its
    // Modbus welder, or the direct driver's), else why the run cannot
    // start (none, or another); nothing when weld_agent did not tell.
    std::optional<std::string> anotherWelderThanTheInstallations(
        httplib::Client& client, const std::string& path, const Welder& welder);
    // Until the controller holds every signal weld_agent registers for its
    // welder, for as long as another one comes within `limit`: empty then,
    // else why not.
    std::string awaitWelderSignals(
        httplib::Client& client, const DeviceProxyAddress& address, int adminPort, std::chrono::milliseconds limit);
    // One question to weld_agent, which a cancel cuts; nothing once cancelled.
    nlohmann::json askWeldAgent(
        httplib::Client& client, const std::string& path, const char* method, const nlohmann::json& params);
    // One call, which a cancel cuts: its answer, or why none came (an
    // answer that never came once cancelled).
    httplib::Result call(
        httplib::Client& client, const std::string& path, const char* method, const nlohmann::json& params);
    // The client has made the socket of a question to weld_agent.
    void questionSocketMade(int socket);
    // Cuts the question under way, and those to come, at their socket.
    void cutQuestionSocket();
    void finish(std::string problem);
    // False when cancelled before `delay` has passed.
    bool pause(std::chrono::milliseconds delay);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_cancelled = false;
    std::string m_problem;
    std::string m_progress;
    // The client of the question to weld_agent under way, so that a cancel
    // can cut it.
    httplib::Client* m_asking = nullptr;
    // A copy of the socket of that question (-1: none), which a cancel
    // shuts down also while its connection is being made.
    std::mutex m_socketLock;
    int m_questionSocket = -1;
    bool m_questionsCut = false;
    std::thread m_thread;
};
