#pragma once

// A weld program for the seam nodes' tests: the reference host with the
// welding installation, a weld program root, one weld pattern and its real
// weld start, whose children the tests build from linear and circular
// segments and bind folders. The safe, approach and exit points are
// stand-ins. The installation node reaches for the controller's loopback
// ports, so these programs run one at a time.

#include <velk_scope/folder_node.h>

#include "installation/process_rows/process_parameter_rows.h"
#include "program_common/weldable_rows.h"
#include "program_root/weld_root_host.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/bind/bind_program_node_service.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/circular/circular_program_node_service.h"
#include "seam/intersection_line/intersection_line_program_node_service.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/linear/linear_program_node_service.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

namespace seam_test {

using namespace tesk::velk_scope;
using root_test::WeldRootHost;
using CraftParam = weld_common_datatype::weld_node_management::CraftParam;
using Lines = std::vector<std::string>;

// Welding settings of a test: the installation's welder form, the root's
// dry run and arc detection, the weld start's process row.
struct Welding
{
    int weldType = 0; // 0 arc, 1 laser
    short communication = 0; // 0 I/O, else the device service
    bool dryRun = false;
    bool arcDetection = true;
    bool strikeArc = true; // the weld start's arc switch
    int parameterId = 1; // -1: no row chosen
};

inline CraftParam plainRow(int id = 1)
{
    return weldable_rows::arcRow(id, 8);
}

struct SeamHost : WeldRootHost
{
    SeamHost()
        : WeldRootHost(false)
    {
        standIn<InitialProgramNodeService>("SafePoint_0");
        standIn<ApproachProgramNodeService>("Approach_0");
        standIn<ExitProgramNodeService>("Exit_0");
        standIn<SpotWeldProjectProgramNodeService>("SpotWeldProject_0");
        standIn<WeldParametersProgramNodeService>("WeldParams_0");
        real<WeldStartProgramNodeService>();
        real<LinearProgramNodeService>();
        real<CircularProgramNodeService>();
        real<BindProgramNodeService>();
        real<IntersectionLineProgramNodeService>();
        insertRoot();
        root->buildWeldProcess();
        for (const auto& child : rootTree->getChildren()) {
            if (!root_test::WeldRootHost::contributionAt<WeldPatternsProgramNodeContribution>(child))
                continue;
            for (const auto& grandChild : child->getChildren()) {
                if (auto start = contributionAt<WeldStartProgramNodeContribution>(grandChild)) {
                    weldStartTree = grandChild;
                    weldStart = start;
                }
            }
        }
        // The tests place every segment themselves.
        for (const auto& segment : weldStartTree->getChildren())
            weldStartTree->removeChild(segment);
        setRows({plainRow()});
        apply(Welding{});
    }

    // The rows of both tables: arc rows for arc welding, laser rows for the laser.
    void setRows(const std::vector<CraftParam>& rows)
    {
        std::vector<std::string> arc;
        std::vector<std::string> laser;
        for (const auto& row : rows) {
            arc.push_back(ProcessParameterRows::formatArc(row));
            laser.push_back(ProcessParameterRows::formatLaser(row));
        }
        install()->processParameters = arc;
        install()->lasProcessParameters = laser;
    }

    void apply(const Welding& welding)
    {
        install()->weldTypeIndex = welding.weldType;
        install()->communicationTypeIndex = welding.communication;
        root->weldImitateRun = welding.dryRun;
        root->weldArcDetetion = welding.arcDetection;
        weldStart->chk_whethere_to_arc = welding.strikeArc;
        weldStart->parameterID = welding.parameterId;
    }

    std::shared_ptr<ProgramNode> create(const std::string& typeName)
    {
        return host.programModel()->getProgramNodeFactory()->createUserProgramNode(typeName);
    }

    template <typename Service, typename Contribution>
    std::shared_ptr<Contribution> append(const std::shared_ptr<TreeNode>& parent)
    {
        const auto node = create(serviceTypeName<Service>());
        parent->addChild(node);
        return std::dynamic_pointer_cast<Contribution>(node->getProgramNodeContribution());
    }
    std::shared_ptr<LinearProgramNodeContribution> addLinear()
    {
        return append<LinearProgramNodeService, LinearProgramNodeContribution>(weldStartTree);
    }
    std::shared_ptr<CircularProgramNodeContribution> addCircular()
    {
        return append<CircularProgramNodeService, CircularProgramNodeContribution>(weldStartTree);
    }
    // A folder "Bind" under the weld start with `count` bind points.
    std::vector<std::shared_ptr<BindProgramNodeContribution>> addBindFolder(int count)
    {
        auto folder = host.programModel()->getProgramNodeFactory()->createFolderNode();
        folder->setFolderName("Bind");
        const auto folderTree = weldStartTree->addChild(folder);
        std::vector<std::shared_ptr<BindProgramNodeContribution>> points;
        for (int i = 0; i < count; ++i) {
            points.push_back(append<BindProgramNodeService, BindProgramNodeContribution>(folderTree));
            points.back()->identity().setNumber(static_cast<short>(i));
        }
        return points;
    }

    std::shared_ptr<TreeNode> treeOf(ProgramNodeContribution* contribution) const
    {
        return host.programModel()->getTreeNode(contribution);
    }

    // A node's own lines.
    static Lines scriptOf(ProgramNodeContribution& node)
    {
        auto writer = std::make_shared<ScriptTextWriter>();
        node.generateScript(writer);
        return writer->lines();
    }

    std::shared_ptr<TreeNode> weldStartTree;
    std::shared_ptr<WeldStartProgramNodeContribution> weldStart;
};

inline Lines joined(std::initializer_list<Lines> parts)
{
    Lines lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// The I/O form's end of a weld, with or without the stop of the detection thread.
inline Lines ioArcEnd(bool kill)
{
    Lines lines{"setStandardAnalogOutput(given_current_port,off_arc_current)",
        "setStandardAnalogOutput(given_voltage_port,off_arc_voltage)", "sleep(off_arc_burn_back_time)",
        "setStandardDigitalOutput(arc_port,false)"};
    if (kill)
        lines.push_back("kill(detection_arcing_thread)");
    lines.insert(lines.end(),
        {"setStandardAnalogOutput(given_current_port,0)", "setStandardAnalogOutput(given_voltage_port,0)",
            "setStandardDigitalOutput(gas_port,true)", "sleep(off_arc_lag_gas_supply_time)",
            "setStandardDigitalOutput(gas_port,false)"});
    return lines;
}

inline const Lines& laserFall()
{
    static const Lines lines{"if slow_fall_number == 0 then", "  setStandardAnalogOutput(peak_power_io,0.0)",
        "  setStandardAnalogOutput(scanning_frequency_io,0.0)", "else",
        "  local number_of_fall_cycles = math.ceil(slow_fall_number / 0.1 - 1e-9)",
        "  for i=1,number_of_fall_cycles do",
        "    setStandardAnalogOutput(peak_power_io,peak_power_number * (number_of_fall_cycles - "
        "i)/number_of_fall_cycles)",
        "    setStandardAnalogOutput(scanning_frequency_io,scanning_frequency_number * "
        "(number_of_fall_cycles - i)/number_of_fall_cycles)",
        "    sleep(0.1)", "  end", "end", "setStandardDigitalOutput(laser_arc_start_output_io,false)"};
    return lines;
}

} // namespace seam_test
