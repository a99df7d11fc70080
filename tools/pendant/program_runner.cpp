#include "program_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <thread>

#include <QCoreApplication>

#include <velk_scope/host_program_node.h>
#include <velk_scope/node_definedness.h>
#include <velk_scope/program_node.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/reference_host.h>
#include <velk_scope/script_line_nodes.h>
#include <velk_scope/tree_node.h>

#include "controller_script_client.h"
#include "device_service_wait.h"
#include "foundation/attribute.h"
#include "node_path_names.h"
#include "pendant_line.h"
#include "pendant_session.h"
#include "printed_timeline.h"
#include "run_end_line.h"
#include "termination_signals.h"
#include "tool_path_chart.h"

namespace {

void collectUndefined(const std::shared_ptr<tesk::velk_scope::TreeNode>& node,
    tesk::velk_scope::NodeDefinedness& answers, std::vector<ProgramRunner::UndefinedNode>& nodes,
    std::vector<std::shared_ptr<tesk::velk_scope::TreeNode>>& trees)
{
    for (const auto& child : node->getChildrenNotSuppressed()) {
        const auto programNode = child->getProgramNode();
        const auto contribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
        if (contribution && !answers.isDefined(*contribution)) {
            const std::string title = contribution->getTitle();
            nodes.push_back({title, answers.whyNotDefined(*contribution), title});
            trees.push_back(child);
        }
        collectUndefined(child, answers, nodes, trees);
    }
}

// The weld program root and its dry-run key, as the plug-in stores them.
// Every key is read by the plug-in's own rule (a whole number stored as
// 1.0 is 1): a key read otherwise would give the run another welder form
// than the script the plug-in wrote.
const char* const kWeldRootType = "22WeldProgramNodeService";
const char* const kImitateRunKey = "weldImitateRun";
// The installation's welding machine, whose name selects the welder vendor,
// and how the welder is driven: arc welding (type 0) through weld_agent
// (any communication type but 0) switches the welder through it; a laser
// only switches its hooks' calls.
const char* const kMachineNameKey = "selectWeldingMachineName";
const char* const kWeldTypeKey = "weldTypeIndex";
const char* const kCommunicationKey = "communicationTypeIndex";
// The machine selector's built-in entries by "weldingMachineType": a stored
// installation may hold the type alone, the name being stored only when the
// user picks a machine.
const char* const kMachineTypeKey = "weldingMachineType";
const char* const kBuiltInMachines[] = {"Atsen 350", "OTC CPVE 500", "OTC DM 350", "AOTAI", "Ehave2"};

void collectWeldRoots(const std::shared_ptr<tesk::velk_scope::TreeNode>& node, std::vector<bool>& imitated)
{
    for (const auto& child : node->getChildrenNotSuppressed()) {
        const auto programNode = std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(child->getProgramNode());
        if (programNode && programNode->getTypeName() == kWeldRootType && programNode->dataModel())
            // A new root has its dry run on until the user clears it.
            imitated.push_back(tesk::velk_scope::readSetting(*programNode->dataModel(), kImitateRunKey, true));
        collectWeldRoots(child, imitated);
    }
}

// Whether the controller has taken the stop sent to a run: it records it
// ("stop") among the run's events, before its stop hook runs.
bool stopTaken(const nlohmann::json& events)
{
    return std::any_of(events.begin(), events.end(), [](const nlohmann::json& event) {
        return event.is_object() && event.value("kind", std::string()) == "run"
            && event.value("text", std::string()).rfind("stop", 0) == 0;
    });
}

// "these nodes are not defined: A, B; A: why", and what the plug-in said
// when the script of such a program was asked for ("; Weldstart_0: process
// row 3 (craft_voltage) holds ...").
void refuseUndefined(const std::vector<ProgramRunner::UndefinedNode>& undefined, const std::string& why = {})
{
    if (undefined.empty())
        return;
    std::string reason
        = "the program cannot run: these nodes are not defined: " + ProgramRunner::namedWithWhy(undefined);
    // The node that said it is named in the list with its reason already.
    const bool saidByANode = std::any_of(undefined.begin(), undefined.end(),
        [&why](const ProgramRunner::UndefinedNode& node) { return node.title + ": " + node.why == why; });
    if (!why.empty() && !saidByANode)
        reason += "; " + why;
    throw std::runtime_error(reason);
}

} // namespace

std::vector<std::string> ProgramRunner::undefinedNodes(tesk::velk_scope::ReferenceHost& host)
{
    tesk::velk_scope::NodeDefinedness answers;
    return undefinedNodes(host, answers);
}

std::vector<std::string> ProgramRunner::undefinedNodes(
    tesk::velk_scope::ReferenceHost& host, tesk::velk_scope::NodeDefinedness& answers)
{
    std::vector<std::string> names;
    for (const auto& node : undefinedNodesAndWhy(host, answers))
        names.push_back(node.name);
    return names;
}

std::vector<ProgramRunner::UndefinedNode> ProgramRunner::undefinedNodesAndWhy(
    tesk::velk_scope::ReferenceHost& host, tesk::velk_scope::NodeDefinedness& answers)
{
    std::vector<UndefinedNode> nodes;
    std::vector<std::shared_ptr<tesk::velk_scope::TreeNode>> trees;
    const auto root = host.programModel() ? host.programModel()->getRootTreeNode() : nullptr;
    if (root)
        collectUndefined(root, answers, nodes, trees);
    if (!nodes.empty()) {
        const NodePathNames names(root);
        for (std::size_t i = 0; i < nodes.size(); ++i)
            nodes[i].name = names.nameOf(trees[i]);
    }
    return nodes;
}

std::string ProgramRunner::namedWithWhy(const std::vector<UndefinedNode>& nodes, const std::string& alreadySaid)
{
    std::string text;
    for (const auto& node : nodes)
        text += (text.empty() ? "" : ", ") + node.name;
    for (const auto& node : nodes) {
        const std::string said = node.name + ": " + node.why;
        if (!node.why.empty() && said != alreadySaid)
            text += "; " + said;
    }
    return text;
}

bool ProgramRunner::imitatesRun(tesk::velk_scope::ReferenceHost& host)
{
    std::vector<bool> imitated;
    const auto root = host.programModel() ? host.programModel()->getRootTreeNode() : nullptr;
    if (root)
        collectWeldRoots(root, imitated);
    return !imitated.empty() && std::all_of(imitated.begin(), imitated.end(), [](bool on) { return on; });
}

// weld_agent's login is three of the controller's answers, and its first
// signal three more after it: beside a controller that answers within
// weld_agent's request time (5 s) each comes within 15 s, and a margin.
const std::chrono::milliseconds ProgramRunner::deviceServiceLimit{20000};

std::string ProgramRunner::prepare(tesk::velk_scope::ReferenceHost& host)
{
    // The nodes are checked as the script is written: a seam's segments
    // answer from what their weld start works out once for the whole seam,
    // where a check of its own would work it out again for every segment.
    tesk::velk_scope::NodeDefinedness answers;
    std::string script;
    try {
        script = host.generateScript(answers);
    } catch (const std::exception& error) {
        // A node that knows more than that it is not defined (a weld start
        // whose process row is gone) says it when its script is asked for.
        refuseUndefined(undefinedNodesAndWhy(host, answers), error.what());
        // A node that will not be written refuses the run as one that is
        // not defined does ("...: process row 3 (craft_voltage) holds ...").
        throw std::runtime_error("the program cannot run: " + std::string(error.what()));
    }
    refuseUndefined(undefinedNodesAndWhy(host, answers));
    return script;
}

DeviceServiceWait::Welder ProgramRunner::welderOf(tesk::velk_scope::ReferenceHost& host)
{
    using Kind = DeviceServiceWait::Welder::Kind;
    DeviceServiceWait::Welder welder;
    const auto installation = host.installationDataModel();
    if (!installation)
        return welder;
    using tesk::velk_scope::readSetting;
    welder.machine = readSetting(*installation, kMachineNameKey, std::string());
    // The plug-in drives the direct driver's welder by the stored name alone.
    if (welder.machine == DeviceServiceWait::directDriverVendor)
        welder.kind = Kind::DirectDriver;
    else if (readSetting(*installation, kWeldTypeKey, 0) == 0
        && readSetting(*installation, kCommunicationKey, short(0)) != 0)
        welder.kind = Kind::Protocol;
    const int type = readSetting(*installation, kMachineTypeKey, short(0));
    if (welder.machine.empty() && type >= 0 && type < int(std::size(kBuiltInMachines)))
        welder.machine = kBuiltInMachines[type];
    return welder;
}

std::unique_ptr<DeviceServiceWait> ProgramRunner::waitForDeviceService(
    tesk::velk_scope::ReferenceHost& host, const std::string& script)
{
    return std::make_unique<DeviceServiceWait>(
        script, welderOf(host), deviceServiceLimit, ControllerScriptClient::defaultAdminPort);
}

std::string ProgramRunner::refusal(const DeviceServiceWait& wait)
{
    const std::string problem = wait.problem();
    return problem.empty() ? problem : "the program cannot run: " + problem;
}

bool ProgramRunner::play(ControllerScriptClient& controller, const std::string& script, bool realTime,
    const std::function<bool()>& stillWanted)
{
    controller.setRealTime(realTime);
    controller.load(script);
    if (stillWanted && !stillWanted())
        return false;
    controller.play();
    return true;
}

void ProgramRunner::start(tesk::velk_scope::ReferenceHost& host, ControllerScriptClient& controller, bool realTime)
{
    const std::string script = prepare(host);
    const auto ready = waitForDeviceService(host, script);
    // The installation launches its weld_agent from the event loop, once
    // the one of an installation it replaced has ended: blocked here, the
    // wait would wait for a weld_agent that never starts.
    while (!ready->done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (const std::string why = refusal(*ready); !why.empty())
        throw std::runtime_error(why);
    play(controller, script, realTime);
}

bool ProgramRunner::ended(const nlohmann::json& run)
{
    const std::string state = run.value("state", std::string());
    return state == "finished" || state == "error" || state == "aborted" || state == "stopped";
}

std::string ProgramRunner::stillFollowed(const std::string& why)
{
    return why + "; the run is followed until the controller answers again";
}

std::string ProgramRunner::describe(const nlohmann::json& event)
{
    char time[32];
    std::snprintf(time, sizeof time, "%9.3f s", event.value("t", 0.0));
    const int line = event.value("line", 0);
    std::string text = time;
    text += line > 0 ? "  line " + std::to_string(line) : std::string(10, ' ');
    while (text.size() < 24)
        text += ' ';
    text += "  " + event.value("kind", std::string()) + ": " + event.value("text", std::string());
    return text;
}

bool ProgramRunner::isAbort(const nlohmann::json& event)
{
    return event.value("kind", std::string()) == "run" && event.value("text", std::string()) == "abort";
}

std::string ProgramRunner::endReason(const nlohmann::json& run, const nlohmann::json& events)
{
    const std::string state = run.value("state", std::string());
    if (!run.contains("error"))
        return std::string();
    // A stop asked for says no more than the state does; a run that stopped
    // itself says why (a pause hook that failed: the run ends as on a stop).
    if (state == "stopped" && run["error"] == "stopped")
        return std::string();
    if (state == "aborted") {
        // A program says why it aborts with a message right before abort():
        // nothing of its own can come between the two.
        for (std::size_t i = 1; i < events.size(); ++i) {
            if (!isAbort(events[i]))
                continue;
            const nlohmann::json& before = events[i - 1];
            if (before.value("kind", std::string()) == "message")
                return before.value("text", std::string());
        }
    }
    return run["error"].get<std::string>();
}

std::string ProgramRunner::lineNode(tesk::velk_scope::ReferenceHost& host,
    const tesk::velk_scope::ScriptLineNodes& scriptLines, const nlohmann::json& run)
{
    const auto node = scriptLines.nodeAt(run.value("line", 0));
    if (!node)
        return std::string();
    // Named as the program stands now: the user sees it so in the tree.
    return NodePathNames(host.programModel() ? host.programModel()->getRootTreeNode() : nullptr).nameOf(node);
}

std::string ProgramRunner::lineNodeNotSaid(const std::string& reason, const std::string& lineNode)
{
    const std::string said = " at " + lineNode;
    const bool saidAlready
        = reason.size() >= said.size() && reason.compare(reason.size() - said.size(), said.size(), said) == 0;
    return saidAlready ? std::string() : lineNode;
}

std::string ProgramRunner::outcome(const nlohmann::json& run, const nlohmann::json& events, const std::string& lineNode)
{
    const std::string state = run.value("state", std::string("?"));
    char time[32];
    std::snprintf(time, sizeof time, "%.3f s", run.value("time", 0.0));
    if (state == "finished")
        return std::string("the program finished after ") + time;
    std::string text = "the program ended: " + state;
    const std::string reason = endReason(run, events);
    if (!reason.empty())
        text += ": " + reason;
    const std::string node = lineNodeNotSaid(reason, lineNode);
    if (run.value("line", 0) > 0)
        text += " (line " + std::to_string(run["line"].get<int>()) + (node.empty() ? "" : ", " + node) + ")";
    return text + " after " + time;
}

int ProgramRunner::runHeadless(const std::string& bundlePath, const std::string& installationFile,
    const std::string& programFile, const QString& pathPicture, std::ostream& out, std::ostream& err)
{
    // Ctrl+C or a kill stops the program on the controller (its stop hook
    // switches arc and gas off) and, with the session, the weld_agent the
    // installation started; dying at once would leave both running.
    TerminationSignals termination;
    int signalNumber = 0;
    const auto signalled = [&] {
        signalNumber = termination.caught();
        return signalNumber != 0;
    };
    try {
        PendantSession session;
        session.load(bundlePath);
        // A signal while the pendant started: no installation is made, and
        // no weld_agent started, for a run that is to end.
        const auto stoppedBeforeTheRun = [&] {
            if (!signalled())
                return false;
            PendantLine::write(err, "stopped by signal " + std::to_string(signalNumber) + " before the program ran");
            return true;
        };
        if (stoppedBeforeTheRun())
            return 1;
        auto& host = session.host();
        if (installationFile.empty())
            host.createInstallation();
        else
            host.loadInstallation(installationFile);
        if (!programFile.empty())
            host.loadProgram(programFile);
        if (stoppedBeforeTheRun())
            return 1;

        const std::string script = prepare(host);
        const auto scriptLines = host.scriptLineNodes();
        const auto ready = waitForDeviceService(host, script);
        while (!ready->done()) {
            if (stoppedBeforeTheRun())
                return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (const std::string why = refusal(*ready); !why.empty())
            throw std::runtime_error(why);
        ControllerScriptClient controller;
        play(controller, script, false);
        // Printed as the run goes, as the Run tab shows it: the end of a
        // long run then reads only its last page.
        PrintedTimeline timeline(out, !pathPicture.isEmpty());
        nlohmann::json run = nlohmann::json::object();
        bool stopSent = false;
        bool weldAgentEnding = false;
        std::size_t eventsBeforeStop = 0;
        bool unansweredTold = false;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!stopSent && signalled()) {
                eventsBeforeStop = run.value("events", std::size_t(0));
                controller.stop();
                stopSent = true;
            }
            try {
                run = controller.run();
                // A controller that does not count the events is asked all
                // the same.
                if (!ended(run) && run.value("events", timeline.printed() + 1) > timeline.printed())
                    timeline.printNextPage(controller);
                // weld_agent's end takes as long as the controller does, and
                // so does the stopped run's: they go side by side, so that
                // the pendant ends within weld_agent's bound. Not before the
                // controller has taken the stop, though: the ending
                // weld_agent refuses every command but a switch-off, and a
                // command the program gave meanwhile would end the run as an
                // error. Nothing switches the welder on again after that:
                // the stop hook switches arc and gas off through the
                // controller's own signals, weld_agent's end switches the
                // welder off first.
                if (stopSent && !weldAgentEnding && !ended(run) && stopTaken(controller.timeline(eventsBeforeStop))) {
                    host.closeInstallation();
                    weldAgentEnding = true;
                }
            } catch (const ControllerScriptClient::NoAnswerInTime& error) {
                // A controller that stands still for a while still has the
                // run, which goes on or ends there: its end is told once it
                // answers again. A pendant asked to end does not wait for it.
                if (stopSent)
                    throw;
                if (!unansweredTold)
                    PendantLine::write(err, stillFollowed(error.what()));
                unansweredTold = true;
            }
        } while (!ended(run));
        if (stopSent)
            PendantLine::write(err, "stopped by signal " + std::to_string(signalNumber));
        timeline.printRest(controller);
        // The run's end is told even when its picture cannot be saved.
        bool pictureSaved = true;
        if (!pathPicture.isEmpty()) {
            ToolPathChart chart;
            chart.showPath(timeline.toolPath());
            pictureSaved = chart.savePicture(pathPicture);
            if (pictureSaved)
                PendantLine::write(out, "tool path saved in " + pathPicture.toStdString());
            else
                PendantLine::write(err, "cannot save the tool-path picture " + pathPicture.toStdString());
        }
        if (run.value("state", std::string()) == "finished" && !stopSent) {
            PendantLine::write(out, outcome(run, timeline.endEvents()));
            return pictureSaved ? 0 : 1;
        }
        const nlohmann::json told = RunEndLine::placed(*scriptLines, run);
        PendantLine::write(err, outcome(told, timeline.endEvents(), lineNode(host, *scriptLines, told)));
        return 1;
    } catch (const std::exception& error) {
        PendantLine::write(err, error.what());
        return 1;
    }
}
