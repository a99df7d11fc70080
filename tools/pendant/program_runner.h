#ifndef PENDANT_PROGRAM_RUNNER_H
#define PENDANT_PROGRAM_RUNNER_H

#include <QString>
#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tesk::velk_scope {
class ReferenceHost;
}
class ControllerScriptClient;

// Runs the host's program on the controller: refuses a program that holds
// undefined nodes, writes the script, hands it over, plays it and follows
// the run until it ends.
class ProgramRunner
{
public:
    // The titles of the program's nodes that are not defined (suppressed
    // nodes do not run and are not counted), in program order.
    static std::vector<std::string> undefinedNodes(tesk::velk_scope::ReferenceHost& host);
    // "these nodes are not defined: A, B", and what the plug-in says when
    // the script of such a program is asked for ("; Weldstart_0: it strikes
    // the arc with process row 5, which the installation does not hold").
    static std::string undefinedReason(
        tesk::velk_scope::ReferenceHost& host, const std::vector<std::string>& undefined);
    // Whether a run strikes no arc because of the weld program's dry run: the
    // program has a weld root that runs and every such root has its
    // "Imitate run" on.
    static bool imitatesRun(tesk::velk_scope::ReferenceHost& host);
    // Writes the script and plays it; throws std::runtime_error naming the
    // undefined nodes, or when the controller cannot be reached.
    static void start(tesk::velk_scope::ReferenceHost& host, ControllerScriptClient& controller, bool realTime);
    // A script that reaches the device service through a proxy on this
    // machine needs the service logged into the controller before it runs
    // (the pendant starts weld_agent only when the installation is made):
    // waits up to `limit` for it. True when the script has no such proxy or
    // the service is ready.
    static bool waitForDeviceService(const std::string& script, std::chrono::milliseconds limit);
    // A run that has ended: "finished", "error", "aborted", "stopped".
    static bool ended(const nlohmann::json& run);
    // One line of the timeline for a person.
    static std::string describe(const nlohmann::json& event);
    // Why a run that did not finish ended: the controller's error, or for an
    // abort the message the program recorded just before it ("the arc did
    // not strike after 3 tries at Weldstart_0"); empty for a stop.
    static std::string endReason(const nlohmann::json& run, const nlohmann::json& events);
    // The end of a run for a person: "finished after 3.2 s" or the reason
    // with its line.
    static std::string outcome(const nlohmann::json& run, const nlohmann::json& events);

    // `pendant run`: 0 when the program ended normally, 1 otherwise (also
    // when the tool-path picture asked for cannot be saved). With
    // `pathPicture` set, the run's tool path as the Run tab draws it is
    // saved there once the run has ended, whatever its end.
    static int runHeadless(const std::string& bundlePath, const std::string& installationFile,
        const std::string& programFile, const QString& pathPicture, std::ostream& out, std::ostream& err);
};

#endif
