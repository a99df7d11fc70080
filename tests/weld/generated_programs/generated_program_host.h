#pragma once

// The reference host with the welding installation and every program-node
// type a user can insert, all of them the real ones, for programs that the
// generator builds through the nodes' own actions. The installation node
// logs into the controller on its loopback ports as it is made, so these
// programs run one at a time.

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/program_api.h>
#include <velk_scope/reference_host.h>
#include <velk_scope/scripted_user_interaction.h>

#include "foundation/service_type_name.h"
#include "installation/process_rows/process_parameter_rows.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "positioning/approach/approach_program_node_service.h"
#include "positioning/exit/exit_program_node_service.h"
#include "positioning/initial/initial_program_node_service.h"
#include "positioning/transition/transition_program_node_service.h"
#include "program_root/multi_weld/multi_weld_program_node_service.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_service.h"
#include "program_root/weld_patterns/weld_patterns_program_node_service.h"
#include "seam/bind/bind_program_node_service.h"
#include "seam/circular/circular_program_node_service.h"
#include "seam/intersection_line/intersection_line_program_node_service.h"
#include "seam/linear/linear_program_node_service.h"
#include "spot/spot/spot_program_node_service.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_service.h"

namespace generated_programs {

using namespace tesk::velk_scope;
using CraftParam = weld_common_datatype::weld_node_management::CraftParam;

struct GeneratedProgramHost
{
    GeneratedProgramHost()
    {
        host.setInstallationNodeService(serviceTypeName<WeldInstallationNodeService>(),
            std::make_shared<WeldInstallationNodeService>("/nonexistent/weld.so"));
        host.createInstallation();
        real<WeldProgramNodeService>();
        real<WeldPatternsProgramNodeService>();
        real<MultiWeldProgramNodeService>();
        real<InitialProgramNodeService>();
        real<ApproachProgramNodeService>();
        real<ExitProgramNodeService>();
        real<TransitionProgramNodeService>();
        real<WeldStartProgramNodeService>();
        real<WeldParametersProgramNodeService>();
        real<LinearProgramNodeService>();
        real<CircularProgramNodeService>();
        real<BindProgramNodeService>();
        real<IntersectionLineProgramNodeService>();
        real<SpotWeldProjectProgramNodeService>();
        real<SpotProgramNodeService>();
        host.setUserInteraction(std::make_shared<ScriptedUserInteraction>(host.keyboardManager()));
    }

    template <typename Service>
    void real()
    {
        host.registerProgramNodeService(serviceTypeName<Service>(), std::make_shared<Service>());
    }

    std::shared_ptr<WeldInstallationNode> install() const
    {
        return std::dynamic_pointer_cast<WeldInstallationNode>(host.installationNode());
    }
    std::shared_ptr<ProgramNodeFactory> factory() const { return host.programModel()->getProgramNodeFactory(); }
    std::shared_ptr<TreeNode> programRoot() const { return host.programModel()->getRootTreeNode(); }

    // The installation's arc and laser tables hold the same rows; the first
    // row is the default one.
    void setRows(const std::vector<CraftParam>& rows)
    {
        std::vector<std::string> arc;
        std::vector<std::string> laser;
        std::vector<int> ids;
        for (const auto& row : rows) {
            arc.push_back(ProcessParameterRows::formatArc(row));
            laser.push_back(ProcessParameterRows::formatLaser(row));
            ids.push_back(row.id);
        }
        install()->processParameters = arc;
        install()->lasProcessParameters = laser;
        install()->processParameterId = ids;
        if (!ids.empty())
            install()->defaultId = ids.front();
    }

    // Writes `value` as it stands into the stored rows with the given id,
    // arc and laser alike, where they have `label` ("craft_speed:"): a row
    // edited by hand in a saved installation.
    void setStoredRowValue(int id, const std::string& label, const std::string& value)
    {
        const auto edit = [&](std::vector<std::string> rows) {
            const std::string idText = "ID:" + std::to_string(id) + ".";
            for (auto& row : rows) {
                const auto at = row.find(label);
                if (row.rfind(idText, 0) != 0 || at == std::string::npos)
                    continue;
                const auto from = at + label.size();
                row.replace(from, row.find('/', from) - from, value);
            }
            return rows;
        };
        install()->processParameters = edit(install()->processParameters);
        install()->lasProcessParameters = edit(install()->lasProcessParameters);
    }

    // A new weld program root placed in the program, as the user inserts it.
    std::shared_ptr<WeldProgramNodeContribution> insertRoot()
    {
        const auto node = factory()->createUserProgramNode(serviceTypeName<WeldProgramNodeService>());
        rootTree = programRoot()->addChild(node);
        return std::dynamic_pointer_cast<WeldProgramNodeContribution>(node->getProgramNodeContribution());
    }

    // A node of the given type placed as the last child of `parent`, as the
    // user inserts one from the node list.
    std::shared_ptr<TreeNode> insert(const std::shared_ptr<TreeNode>& parent, const std::string& typeName)
    {
        return parent->addChild(factory()->createUserProgramNode(typeName));
    }

    template <typename T>
    static std::shared_ptr<T> contributionOf(const std::shared_ptr<TreeNode>& node)
    {
        const auto programNode = node ? node->getProgramNode() : nullptr;
        return programNode ? std::dynamic_pointer_cast<T>(programNode->getProgramNodeContribution()) : nullptr;
    }

    ReferenceHost host;
    std::shared_ptr<TreeNode> rootTree;
};

} // namespace generated_programs
