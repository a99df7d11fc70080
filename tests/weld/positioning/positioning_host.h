#pragma once

// The reference host with the weld program root, the weld pattern, the weld
// start and the safe, approach and exit points, all real, but without a
// welding installation: nothing here reaches for the controller, so these
// programs run alongside others. The script and screen tests build a weld
// program the way a user does and look at what the points write and show.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/memory_feature_model.h>
#include <velk_scope/memory_tcp_model.h>
#include <velk_scope/program_api.h>
#include <velk_scope/reference_host.h>
#include <velk_scope/script_text_writer.h>
#include <velk_scope/scripted_user_interaction.h>
#include <velk_scope/stored_feature.h>
#include <velk_scope/stored_tcp.h>

#include "foundation/service_type_name.h"
#include "installation/weld_installation_node_service.h"
#include "positioning/approach/approach_program_node_contribution.h"
#include "positioning/approach/approach_program_node_service.h"
#include "positioning/exit/exit_program_node_contribution.h"
#include "positioning/exit/exit_program_node_service.h"
#include "positioning/initial/initial_program_node_contribution.h"
#include "positioning/initial/initial_program_node_service.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_service.h"
#include "program_root/weld_patterns/weld_patterns_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_service.h"

namespace positioning_test {

using namespace tesk::velk_scope;

struct PositioningHost
{
    PositioningHost()
    {
        add<WeldProgramNodeService>();
        add<WeldPatternsProgramNodeService>();
        add<WeldStartProgramNodeService>();
        add<ApproachProgramNodeService>();
        add<ExitProgramNodeService>();
        add<InitialProgramNodeService>();
        interaction = std::make_shared<ScriptedUserInteraction>(host.keyboardManager());
        host.setUserInteraction(interaction);
    }

    // The real welding installation; it logs into the controller on the
    // loopback ports (its tests run one at a time). The bundle location
    // keeps weld_agent from starting.
    void addInstallation()
    {
        host.setInstallationNodeService(serviceTypeName<WeldInstallationNodeService>(),
            std::make_shared<WeldInstallationNodeService>("/nonexistent/weld.so"));
        host.createInstallation();
    }

    template <typename Service>
    void add()
    {
        host.registerProgramNodeService(serviceTypeName<Service>(), std::make_shared<Service>());
    }

    std::shared_ptr<UndoRedoManager> undo() const
    {
        return host.programApiProvider()->getProgramApi()->getUndoRedoManager();
    }
    std::shared_ptr<TreeNode> programRoot() const { return host.programModel()->getRootTreeNode(); }

    template <typename Service>
    std::shared_ptr<ProgramNode> make()
    {
        return host.programModel()->getProgramNodeFactory()->createUserProgramNode(serviceTypeName<Service>());
    }

    // A new weld program root placed in the program, as the user inserts it
    // (it makes its safe point).
    std::shared_ptr<WeldProgramNodeContribution> insertRoot()
    {
        rootTree = programRoot()->addChild(make<WeldProgramNodeService>());
        root = contributionAt<WeldProgramNodeContribution>(rootTree);
        return root;
    }

    // "New weld process": a weld pattern with approach, weld start and exit.
    std::shared_ptr<TreeNode> addPattern()
    {
        root->buildWeldProcess();
        return rootTree->getChildren().back();
    }

    template <typename T>
    static std::shared_ptr<T> contributionAt(const std::shared_ptr<TreeNode>& node)
    {
        return std::dynamic_pointer_cast<T>(node->getProgramNode()->getProgramNodeContribution());
    }

    template <typename T>
    static std::shared_ptr<T> firstChild(const std::shared_ptr<TreeNode>& parent)
    {
        for (const auto& child : parent->getChildren()) {
            if (auto found = contributionAt<T>(child))
                return found;
        }
        return nullptr;
    }

    static std::string title(const std::shared_ptr<TreeNode>& node)
    {
        const auto contribution = node->getProgramNode()->getProgramNodeContribution();
        return contribution ? contribution->getTitle() : std::string();
    }

    static std::vector<std::string> childTitles(const std::shared_ptr<TreeNode>& node)
    {
        std::vector<std::string> titles;
        for (const auto& child : node->getChildren())
            titles.push_back(title(child));
        return titles;
    }

    // A node's own lines and those of its children, as the host writes them on a run.
    static std::vector<std::string> scriptOf(const std::shared_ptr<TreeNode>& node)
    {
        auto writer = std::make_shared<ScriptTextWriter>();
        writer->writeNode(node);
        return writer->lines();
    }

    // A user feature the root can choose.
    void addFeature(const std::string& name, std::vector<double> pose)
    {
        host.featureModel()->addFeature(std::make_shared<StoredFeature>(name, std::move(pose)));
    }

    ReferenceHost host;
    std::shared_ptr<ScriptedUserInteraction> interaction;
    std::shared_ptr<TreeNode> rootTree;
    std::shared_ptr<WeldProgramNodeContribution> root;
};

} // namespace positioning_test
