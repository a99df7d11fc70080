#ifndef PENDANT_PROGRAM_RUNNER_H
#define PENDANT_PROGRAM_RUNNER_H

#include <QString>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "device_service_wait.h"

namespace tesk::velk_scope {
class NodeDefinedness;
class ReferenceHost;
class ScriptLineNodes;
} // namespace tesk::velk_scope
class ControllerScriptClient;

// Runs the host's program on the controller: refuses a program that holds
// undefined nodes, writes the script, hands it over, plays it and follows
// the run until it ends.
class ProgramRunner
{
public:
    // A node that is not defined, and what it says of why (empty when it
    // says nothing).
    struct UndefinedNode
    {
        std::string title;
        std::string why;
        // As the lists name it: its title, with the titles above it where
        // another node of the program has the same (NodePathNames).
        std::string name;
    };

    // The names of the program's nodes that are not defined (suppressed
    // nodes do not run and are not counted), in program order.
    static std::vector<std::string> undefinedNodes(tesk::velk_scope::ReferenceHost& host);
    // The same, taking the answers the nodes gave while the script was
    // written (ReferenceHost::generateScript with them) and asking only the
    // nodes the script did not reach.
    static std::vector<std::string> undefinedNodes(
        tesk::velk_scope::ReferenceHost& host, tesk::velk_scope::NodeDefinedness& answers);
    // Those nodes with what each says of why.
    static std::vector<UndefinedNode> undefinedNodesAndWhy(
        tesk::velk_scope::ReferenceHost& host, tesk::velk_scope::NodeDefinedness& answers);
    // The nodes as `pendant script`, `pendant run` and the Run tab name
    // them: the names, then each node's reason ("Linear_0, weld; Linear_0:
    // its end point is not taught; weld: ..."; in a program of two weld
    // patterns "Weld_pattern_1/Exit_0: its point is not taught"). A reason
    // that `alreadySaid` holds word for word (what the plug-in said when
    // the script was asked for) is not given twice.
    static std::string namedWithWhy(const std::vector<UndefinedNode>& nodes, const std::string& alreadySaid = {});
    // Whether a run strikes no arc because of the weld program's dry run: the
    // program has a weld root that runs and every such root has its
    // "Imitate run" on.
    static bool imitatesRun(tesk::velk_scope::ReferenceHost& host);
    // How long a run waits for the device service its script calls.
    static const std::chrono::milliseconds deviceServiceLimit;
    // The script of a program that can run; throws std::runtime_error
    // naming the undefined nodes, also where the script cannot be written.
    static std::string prepare(tesk::velk_scope::ReferenceHost& host);
    // The welder the installation has weld_agent switch: the direct
    // driver's ("AOTAI"), the Modbus welder of its welder protocol (arc
    // welding through weld_agent), or none.
    static DeviceServiceWait::Welder welderOf(tesk::velk_scope::ReferenceHost& host);
    // A script that reaches the device service through a proxy on this
    // machine runs only once the service has logged into the controller and
    // drives the welder the installation names (the pendant starts
    // weld_agent only when the installation is made, and the installation
    // selects the direct driver in it once it answers): the wait for that,
    // under way on a thread of its own.
    static std::unique_ptr<DeviceServiceWait> waitForDeviceService(
        tesk::velk_scope::ReferenceHost& host, const std::string& script);
    // Hands the script over and plays it; throws std::runtime_error when
    // the controller cannot be reached. With `stillWanted`, asked once the
    // script has been handed over, nothing is played when it answers false:
    // false then, else true.
    static bool play(ControllerScriptClient& controller, const std::string& script, bool realTime,
        const std::function<bool()>& stillWanted = {});
    // All three in a row, waiting on the calling thread (its event loop
    // goes on meanwhile, as the installation needs it); throws
    // std::runtime_error saying why the program cannot run.
    static void start(tesk::velk_scope::ReferenceHost& host, ControllerScriptClient& controller, bool realTime);
    // "the program cannot run: " and why, when the wait ended without the
    // service ready; empty when it is.
    static std::string refusal(const DeviceServiceWait& wait);
    // A run that has ended: "finished", "error", "aborted", "stopped".
    static bool ended(const nlohmann::json& run);
    // What the pendant says while the controller does not answer a run it
    // follows (`why`: the unanswered call), as it goes on following it.
    static std::string stillFollowed(const std::string& why);
    // One line of the timeline for a person.
    static std::string describe(const nlohmann::json& event);
    // The event of the program's abort() in a run's timeline.
    static bool isAbort(const nlohmann::json& event);
    // Why a run that did not finish ended: the controller's error, or for an
    // abort the message the program recorded just before it ("the arc did
    // not strike after 3 tries at Weldstart_0"); for a stop, why the run
    // stopped itself ("the pause hook failed: ..."), empty for a stop asked
    // for. `pendant run` and the Run tab both tell it.
    static std::string endReason(const nlohmann::json& run, const nlohmann::json& events);
    // The name of the node that wrote the line a run ended on, as the lists
    // name it (NodePathNames), by the lines of the run's script
    // (ReferenceHost::scriptLineNodes right after it was written); empty
    // where the run gives no line or no node wrote it (the installation's
    // lines, the host's declarations).
    static std::string lineNode(tesk::velk_scope::ReferenceHost& host,
        const tesk::velk_scope::ScriptLineNodes& scriptLines, const nlohmann::json& run);
    // The node to name beside the line: none where the reason ends naming
    // it already ("the arc did not strike after 4 tries at Weldstart_0").
    static std::string lineNodeNotSaid(const std::string& reason, const std::string& lineNode);
    // The end of a run for a person: "finished after 3.2 s" or the reason
    // with its line and the node that wrote it (`lineNode`): "... (line 208,
    // Weldstart_0) after 3.2 s".
    static std::string outcome(
        const nlohmann::json& run, const nlohmann::json& events, const std::string& lineNode = {});

    // `pendant run`: 0 when the program ended normally, 1 otherwise (also
    // when the tool-path picture asked for cannot be saved). With
    // `pathPicture` set, the run's tool path as the Run tab draws it is
    // saved there once the run has ended, whatever its end.
    static int runHeadless(const std::string& bundlePath, const std::string& installationFile,
        const std::string& programFile, const QString& pathPicture, std::ostream& out, std::ostream& err);
};

#endif
