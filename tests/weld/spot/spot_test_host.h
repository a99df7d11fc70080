#pragma once

// A reference host with the weld program root, the spot-weld project, spot
// and transition points and, on request, the welding installation (whose
// node reaches for the controller ports: such tests are *_sim programs).
// Helpers build the usual trees and read one node's script lines.

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/host_program_model.h>
#include <velk_scope/program_node.h>
#include <velk_scope/reference_host.h>
#include <velk_scope/script_text_writer.h>
#include <velk_scope/undo_stack.h>

#include "foundation/service_type_name.h"
#include "installation/process_rows/process_parameter_rows.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "positioning/approach/approach_program_node_service.h"
#include "positioning/exit/exit_program_node_service.h"
#include "positioning/initial/initial_program_node_service.h"
#include "positioning/transition/transition_program_node_contribution.h"
#include "positioning/transition/transition_program_node_service.h"
#include "program_root/multi_weld/multi_weld_program_node_service.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_service.h"
#include "program_root/weld_patterns/weld_patterns_program_node_service.h"
#include "seam/bind/bind_program_node_service.h"
#include "seam/circular/circular_program_node_service.h"
#include "seam/intersection_line/intersection_line_program_node_service.h"
#include "seam/linear/linear_program_node_service.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot/spot_program_node_service.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_service.h"

namespace spot_test {

using namespace tesk::velk_scope;
using Lines = std::vector<std::string>;

class SpotHost
{
public:
    explicit SpotHost(bool withInstallation = false)
    {
        // Every program node type of the plug-in, as the bundle registers them.
        add<WeldProgramNodeService>();
        add<WeldPatternsProgramNodeService>();
        add<ApproachProgramNodeService>();
        add<ExitProgramNodeService>();
        add<WeldParametersProgramNodeService>();
        add<WeldStartProgramNodeService>();
        add<LinearProgramNodeService>();
        add<CircularProgramNodeService>();
        add<BindProgramNodeService>();
        add<InitialProgramNodeService>();
        add<SpotProgramNodeService>();
        add<TransitionProgramNodeService>();
        add<SpotWeldProjectProgramNodeService>();
        add<MultiWeldProgramNodeService>();
        add<IntersectionLineProgramNodeService>();
        if (withInstallation) {
            // A folder without weld_agent: the node starts none.
            host.setInstallationNodeService(serviceTypeName<WeldInstallationNodeService>(),
                std::make_shared<WeldInstallationNodeService>("/nonexistent/weld.so"));
            host.createInstallation();
        }
        host.newProgram();
    }

    std::shared_ptr<WeldInstallationNode> installation() const
    {
        return std::dynamic_pointer_cast<WeldInstallationNode>(host.installationNode());
    }
    void setInstallation(const std::string& key, int value) { host.installationDataModel()->set(key, value); }
    void setInstallation(const std::string& key, double value) { host.installationDataModel()->set(key, value); }

    std::shared_ptr<TreeNode> top() const { return host.programModel()->getRootTreeNode(); }

    // A new node of a service class, not placed yet.
    template <typename Service>
    std::shared_ptr<ProgramNode> make()
    {
        return host.programModel()->getProgramNodeFactory()->createUserProgramNode(serviceTypeName<Service>());
    }

    template <typename Contribution>
    static std::shared_ptr<Contribution> of(const std::shared_ptr<TreeNode>& node)
    {
        return std::dynamic_pointer_cast<Contribution>(node->getProgramNode()->getProgramNodeContribution());
    }

    // A weld program root at the top of the program, dry run off, no tool
    // offset, the base feature.
    std::shared_ptr<TreeNode> addRoot()
    {
        const auto tree = top()->addChild(make<WeldProgramNodeService>());
        auto root = of<WeldProgramNodeContribution>(tree);
        root->weldImitateRun = false;
        root->selectUseActiveTcp = false;
        root->selectIgnoreActiveTcp = true;
        return tree;
    }

    // A spot-weld project below `parent`, numbered as the root numbers it.
    std::shared_ptr<TreeNode> addProject(const std::shared_ptr<TreeNode>& parent)
    {
        return parent->addChild(make<SpotWeldProjectProgramNodeService>());
    }

    static std::vector<std::string> titles(const std::shared_ptr<TreeNode>& parent)
    {
        std::vector<std::string> result;
        for (const auto& child : parent->getChildren()) {
            const auto contribution = child->getProgramNode()->getProgramNodeContribution();
            result.push_back(contribution ? contribution->getTitle() : std::string("<folder>"));
        }
        return result;
    }

    // The lines one node writes, its children's included.
    static Lines scriptOf(const std::shared_ptr<TreeNode>& node)
    {
        auto writer = std::make_shared<ScriptTextWriter>();
        writer->writeNode(node);
        return writer->lines();
    }

    // An arc process row with the given end values, stored as the default.
    void setDefaultArcRow(int id, double offCurrent, double offVoltage, double extinguishingTime)
    {
        weld_common_datatype::weld_node_management::CraftParam row;
        row.id = id;
        row.craft_speed = 10; // a row at 0 mm/s is refused
        row.craft_off_current = offCurrent;
        row.craft_off_voltage = offVoltage;
        row.craft_arc_extinguishing_time = extinguishingTime;
        host.installationDataModel()->set(
            "processParameters", std::vector<std::string>{ProcessParameterRows::formatArc(row)});
        host.installationDataModel()->set("defaultId", id);
    }

    ReferenceHost host;

private:
    template <typename Service>
    void add()
    {
        host.registerProgramNodeService(serviceTypeName<Service>(), std::make_shared<Service>());
    }
};

} // namespace spot_test
