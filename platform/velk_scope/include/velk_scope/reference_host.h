#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/current_contribution_provider.h>
#include <velk_scope/host_program_model.h>
#include <velk_scope/host_system_api.h>
#include <velk_scope/installation_node_service.h>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/memory_feature_model.h>
#include <velk_scope/memory_io_model.h>
#include <velk_scope/memory_payload_model.h>
#include <velk_scope/memory_tcp_model.h>
#include <velk_scope/memory_variable_model.h>
#include <velk_scope/memory_waypoint_model.h>
#include <velk_scope/program_node_service.h>
#include <velk_scope/script_line_nodes.h>
#include <velk_scope/touch_keyboard_manager.h>
#include <velk_scope/undo_stack.h>

namespace tesk::velk_scope {

class NodeDefinedness;
class ReferenceInstallationApi;
class ReferenceProgramApi;
class ReferenceViewApi;

// The reference host: everything a plug-in meets except the robot. It owns
// the installation node and its data model, the program (tree, data models,
// undo stack), the application models, the system settings and the
// keyboards; it creates nodes through the services it is given, writes the
// script of a run and saves and loads installations and programs as JSON.
// The application registers the services (found through the bundle
// framework) and plugs in its UserInteraction. All calls on the GUI thread.
class ReferenceHost
{
public:
    struct ProgramNodeType
    {
        std::string typeName;
        std::string id;
        std::string title;
        std::string icon;
        // What the service's configureContribution() set.
        std::shared_ptr<ProgramContributionConfiguration> configuration;
    };

    ReferenceHost();
    ~ReferenceHost();
    ReferenceHost(const ReferenceHost&) = delete;
    ReferenceHost& operator=(const ReferenceHost&) = delete;

    // --- services -----------------------------------------------------------
    // `typeName` is the service's "Name" ("22WeldProgramNodeService"). A
    // second registration under one name replaces the first.
    void registerProgramNodeService(const std::string& typeName, std::shared_ptr<ProgramNodeService> service);
    void setInstallationNodeService(const std::string& typeName, std::shared_ptr<InstallationNodeService> service);
    std::vector<ProgramNodeType> programNodeTypes() const;
    std::shared_ptr<ProgramNodeService> programNodeService(const std::string& typeName) const;

    // --- what the nodes and views reach -------------------------------------
    std::shared_ptr<ProgramApiProvider> programApiProvider() const;
    std::shared_ptr<InstallationApiProvider> installationApiProvider() const;
    std::shared_ptr<ViewApiProvider> viewApiProvider() const;
    void setUserInteraction(std::shared_ptr<UserInteraction> interaction);
    std::shared_ptr<TouchKeyboardManager> keyboardManager() const { return m_keyboards; }
    std::shared_ptr<HostSystemApi> systemApi() const { return m_system; }
    std::shared_ptr<MemoryFeatureModel> featureModel() const { return m_features; }
    std::shared_ptr<MemoryTcpModel> tcpModel() const { return m_tcps; }
    std::shared_ptr<MemoryVariableModel> variableModel() const { return m_variables; }
    std::shared_ptr<MemoryWaypointModel> waypointModel() const { return m_waypoints; }
    std::shared_ptr<MemoryIoModel> ioModel() const { return m_ios; }
    std::shared_ptr<MemoryPayloadModel> payloadModel() const { return m_payloads; }
    std::shared_ptr<UndoStack> undoStack() const { return m_undo; }

    // --- installation -------------------------------------------------------
    // Creates the installation node new (creation type 0), replacing any
    // earlier one. Throws std::logic_error without an installation service.
    std::shared_ptr<InstallationNodeContribution> createInstallation();
    std::shared_ptr<InstallationNodeContribution> installationNode() const { return m_installation; }
    std::shared_ptr<MemoryDataModel> installationDataModel() const { return m_installationData; }
    // The installation screen (made once, with a QApplication only); null without one.
    std::shared_ptr<InstallationNodeView> installationView();
    // Throws HostFileError when the file cannot be written.
    void saveInstallation(const std::string& path) const;
    // Replaces the installation node by one made from the file (creation type
    // 1). Throws HostFileError for a missing or unreadable file, bad JSON, a
    // wrong format or another installation type; the old node then stays.
    void loadInstallation(const std::string& path);
    // The installation node and its screen go now, ahead of the rest of the
    // host (an application that is ending while a run of its program ends:
    // whatever the node ends as it goes ends meanwhile); the program and the
    // installation's data stay. installationNode() is null afterwards.
    void closeInstallation();

    // --- program ------------------------------------------------------------
    std::shared_ptr<HostProgramModel> programModel() const { return m_program; }
    // An empty program; the undo history is cleared.
    void newProgram(const std::string& name = "Program");
    // Throws HostFileError when the file cannot be written.
    void saveProgram(const std::string& path) const;
    // Replaces the program by the file's (nodes made with creation type 1);
    // the undo history is cleared. Throws HostFileError for a missing file,
    // bad JSON, a wrong format, a malformed tree or an unknown node type (the
    // message names it); the old program then stays.
    void loadProgram(const std::string& path);
    // Called after each change of the tree's shape (also by undo, redo, load).
    void setProgramChangedCallback(std::function<void()> callback);

    // The view of a node type (made once, with a QApplication only) and the
    // provider through which it sees the shown node; null when there is none.
    std::shared_ptr<ProgramNodeView> programNodeView(const std::string& typeName);
    std::shared_ptr<CurrentContributionProvider<ProgramNodeContribution>> contributionProvider(
        const std::string& typeName);

    // --- run ----------------------------------------------------------------
    // The script of a run: the installation node's lines, then the tree from its root.
    std::string generateScript();
    // The same script, each node asked whether it is defined as it is
    // written, the answers kept in `definedness` for the check of the run.
    std::string generateScript(NodeDefinedness& definedness);
    // Which node wrote each line of the script written last (empty before
    // the first): the node a run's error on a line comes from. Kept apart
    // from the next script's, so that a run may hold the one of its script.
    std::shared_ptr<const ScriptLineNodes> scriptLineNodes() const { return m_lastScriptLines; }

private:
    std::shared_ptr<HostProgramModel> makeProgram(const std::string& name);
    void replaceInstallation(
        std::shared_ptr<MemoryDataModel> data, InstallationCreationContext::NodeCreationType creationType);
    void keepView(QWidget* view);
    MemoryDataModel::HandleResolvers resolvers() const;
    std::string writeScript(NodeDefinedness* definedness);

    std::shared_ptr<UndoStack> m_undo = std::make_shared<UndoStack>();
    std::shared_ptr<HostSystemApi> m_system = std::make_shared<HostSystemApi>();
    std::shared_ptr<MemoryFeatureModel> m_features = std::make_shared<MemoryFeatureModel>();
    std::shared_ptr<MemoryTcpModel> m_tcps = std::make_shared<MemoryTcpModel>();
    std::shared_ptr<MemoryVariableModel> m_variables = std::make_shared<MemoryVariableModel>();
    std::shared_ptr<MemoryWaypointModel> m_waypoints = std::make_shared<MemoryWaypointModel>();
    std::shared_ptr<MemoryIoModel> m_ios = std::make_shared<MemoryIoModel>();
    std::shared_ptr<MemoryPayloadModel> m_payloads = std::make_shared<MemoryPayloadModel>();
    std::shared_ptr<TouchKeyboardManager> m_keyboards;

    std::shared_ptr<ReferenceProgramApi> m_programApi;
    std::shared_ptr<ReferenceInstallationApi> m_installationApi;
    std::shared_ptr<ReferenceViewApi> m_viewApi;

    std::map<std::string, std::shared_ptr<ProgramNodeService>> m_programServices;
    std::map<std::string, std::shared_ptr<ProgramNodeView>> m_programViews;
    std::map<std::string, std::shared_ptr<CurrentContributionProvider<ProgramNodeContribution>>> m_providers;
    std::string m_installationType;
    std::shared_ptr<InstallationNodeService> m_installationService;
    std::shared_ptr<InstallationNodeView> m_installationView;
    std::shared_ptr<MemoryDataModel> m_installationData;
    std::shared_ptr<InstallationNodeContribution> m_installation;
    std::vector<QPointer<QWidget>> m_views;

    std::function<void()> m_programChanged;
    // The length of the last script written: the next one's estimate.
    std::size_t m_lastScriptSize = 0;
    std::shared_ptr<const ScriptLineNodes> m_lastScriptLines = std::make_shared<ScriptLineNodes>();
    std::shared_ptr<HostProgramModel> m_program;
};

} // namespace tesk::velk_scope
