#pragma once

// What a program's tree says its run must do, read from the tree as it
// stands (after every edit): the strikes it needs (seam groups, spots,
// beads) in the order the run makes them, and the values each must be
// struck with; the taught points the robot travels to with the arc off;
// and the tags that name its shape for the known-faults table and for a
// person reading a failure.
//
// The values of a strike are those the user gave for it, in amperes and
// volts (a laser: its peak power), whatever the welder's form:
// - a weld start strikes with its process row;
// - a bind folder of two or more points ends the seam's arc at its first
//   point and strikes it again at its last when a segment follows; a lone
//   bind point only ends the arc: the segments after it weld nothing until
//   a spot, or a folder of more points, strikes again;
// - a weld-parameters node gives its own values from its place on: to the
//   seam's later strikes (after a bind folder or a spot) and to the beads
//   of a multi-layer pass that follows it, until the next weld start;
// - each bead of a pass strikes with what is in force there: the last
//   weld-parameters node since its weld start, else that weld start's row,
//   also when the weld start itself strikes nothing;
// - a spot strikes with its own values, or with its spot-weld project's
//   standard ones while its standard switch is on.

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generated_program_host.h"
#include "positioning/single_point/single_point_move_contribution.h"
#include "positioning/transition/transition_program_node_contribution.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/intersection_line/intersection_line_program_node_contribution.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

namespace generated_programs {

// The values a strike must have, and whose they are.
struct StrikeValues
{
    std::string whose; // "row 1 of Weldstart_0", "SpotPoint_2", ...
    double current = 0; // A
    double voltage = 0; // V
    double power = 0; // the laser's peak power
};

struct ProgramShape
{
    // The tag of a program run with `pendant run`.
    static constexpr const char* kThroughPendantRun = "through pendant run";

    int seamGroups = 0;
    int spots = 0;
    int beads = 0;
    bool dryRun = false;
    // Taught poses the robot must reach with the arc off.
    std::vector<std::vector<double>> travelPoses;
    // The first bind point of a folder, where the seam before it ends: the
    // robot welds its way there, whatever the kind of move.
    std::vector<std::vector<double>> seamEnds;
    // One entry per strike, in the order of the run.
    std::vector<StrikeValues> strikeValues;
    bool laser = false;
    std::set<std::string> tags;

    int expectedStrikes() const { return dryRun ? 0 : seamGroups + spots + beads; }

    static ProgramShape of(const std::shared_ptr<TreeNode>& programRoot, WeldInstallationNode& install)
    {
        ProgramShape shape;
        shape.readInstallation(install);
        for (const auto& child : programRoot->getChildrenNotSuppressed())
            if (auto root = GeneratedProgramHost::contributionOf<WeldProgramNodeContribution>(child))
                shape.readRoot(*root, child);
        return shape;
    }

    // The tree as text, one node a line: title, kind, and what makes it
    // special (suppressed, undefined, the seam's own suppression).
    static std::string dump(const std::shared_ptr<TreeNode>& node, int depth = 0)
    {
        std::ostringstream out;
        for (const auto& child : node->getChildren()) {
            const auto programNode = child->getProgramNode();
            const auto contribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
            out << std::string(std::size_t(depth) * 2, ' ') << (contribution ? contribution->getTitle() : "(folder)");
            if (child->isSuppressed())
                out << " [suppressed]";
            if (contribution && !contribution->isDefined())
                out << " [undefined]";
            if (auto linear = std::dynamic_pointer_cast<LinearProgramNodeContribution>(contribution))
                out << (linear->isSuppress ? " [segment off]" : "");
            if (auto circular = std::dynamic_pointer_cast<CircularProgramNodeContribution>(contribution))
                out << (circular->fullCircleType ? " [full circle]" : "")
                    << (circular->isSuppress ? " [segment off]" : "");
            if (auto start = std::dynamic_pointer_cast<WeldStartProgramNodeContribution>(contribution))
                out << (start->chk_whethere_to_arc ? "" : " [arc off]") << " [row " << int(start->parameterID) << "]";
            if (auto pass = std::dynamic_pointer_cast<MultiWeldProgramNodeContribution>(contribution))
                out << " [" << short(pass->numberOfLayers) << " beads]";
            out << "\n" << dump(child, depth + 1);
        }
        return out.str();
    }

private:
    template <typename T>
    static std::shared_ptr<T> as(const std::shared_ptr<TreeNode>& node)
    {
        return GeneratedProgramHost::contributionOf<T>(node);
    }

    void travel(const std::vector<double>& pose)
    {
        if (pose.size() == 6)
            travelPoses.push_back(pose);
    }

    void spotVoltage(SpotProgramNodeContribution& spot)
    {
        const double volts = spot.spotValues(weld_common_datatype::welder::ARC_WELDING).second;
        if (std::floor(volts) != volts)
            tags.insert("decimal voltage");
    }

    void readInstallation(WeldInstallationNode& install)
    {
        laser = int(install.weldTypeIndex) == 1;
        const auto rows = ProcessParameterRows::parse(std::vector<std::string>(install.processParameters),
            ProcessParameterRows::arcLabels(), ProcessParameterRows::RowKind::Arc);
        // The rows the welder is given: a laser's come from its own table.
        m_rows = laser ? ProcessParameterRows::parse(std::vector<std::string>(install.lasProcessParameters),
                     ProcessParameterRows::laserLabels(), ProcessParameterRows::RowKind::Laser)
                       : rows;
        for (const auto& [id, row] : rows) {
            if ((row.craft_weave == 1 || row.craft_weave == 2) && row.craft_frequency == 0)
                tags.insert("weave of frequency 0");
            if (row.craft_speed == 0)
                tags.insert("process row speed 0");
            if (std::floor(row.craft_voltage) != row.craft_voltage
                || std::floor(row.craft_off_voltage) != row.craft_off_voltage)
                tags.insert("decimal voltage");
        }
    }

    void readRoot(WeldProgramNodeContribution& root, const std::shared_ptr<TreeNode>& rootTree)
    {
        dryRun = root.weldImitateRun;
        if (dryRun)
            tags.insert("dry run");
        if (root.weldArcDetetion)
            tags.insert("arc detection");
        for (const auto& child : rootTree->getChildrenNotSuppressed()) {
            if (auto point = as<SinglePointMoveContribution>(child)) {
                travel(point->getRunningPose());
            } else if (as<WeldPatternsProgramNodeContribution>(child)) {
                readPattern(child);
            } else if (const auto project = as<SpotWeldProjectProgramNodeContribution>(child)) {
                for (const auto& node : child->getChildrenNotSuppressed()) {
                    if (auto spot = as<SpotProgramNodeContribution>(node)) {
                        tags.insert("spot point");
                        spotVoltage(*spot);
                        ++spots;
                        strikeValues.push_back(spotValues(*spot, project.get()));
                        travel(spot->nodePose);
                    } else if (auto transition = as<TransitionProgramNodeContribution>(node)) {
                        travel(transition->getRunningPose());
                    }
                }
            }
        }
    }

    void readPattern(const std::shared_ptr<TreeNode>& patternTree)
    {
        const auto pattern = as<WeldPatternsProgramNodeContribution>(patternTree);
        // The passes follow their weld start's segments, suppressed or not.
        std::shared_ptr<TreeNode> startTree;
        for (const auto& child : patternTree->getChildren())
            if (!startTree && as<WeldStartProgramNodeContribution>(child))
                startTree = child;
        const auto start = as<WeldStartProgramNodeContribution>(startTree);
        // The passes' beads strike with the weld start's row, also where the
        // weld start is left out, unless a weld-parameters node came since.
        if (start)
            m_inForce = rowValues(*start);
        m_parametersInForce = false;
        m_weldStartStruck = false;
        for (const auto& child : patternTree->getChildrenNotSuppressed()) {
            if (auto point = as<SinglePointMoveContribution>(child)) {
                travel(point->getRunningPose());
            } else if (child == startTree) {
                readWeldStart(*start, child);
            } else if (auto pass = as<MultiWeldProgramNodeContribution>(child)) {
                if (!pass->isSuppress)
                    readPass(*pass, pattern ? bool(pattern->removeInitialRunLimit) : false, start, startTree);
            } else if (const auto parameters = as<WeldParametersProgramNodeContribution>(child)) {
                tags.insert("weld parameters before a pass");
                m_inForce = parameterValues(*parameters);
                m_parametersInForce = true;
            }
        }
    }

    StrikeValues rowValues(WeldStartProgramNodeContribution& start) const
    {
        return rowValues(start.parameterID, start.getTitle());
    }

    // The values of the process row `id` that `owner` chose.
    StrikeValues rowValues(int id, const std::string& owner) const
    {
        StrikeValues values;
        values.whose = "row " + std::to_string(id) + " of " + owner;
        const auto row = m_rows.find(id);
        if (row != m_rows.end()) {
            values.current = row->second.craft_current;
            values.voltage = row->second.craft_voltage;
            values.power = row->second.craft_power;
        }
        return values;
    }

    static StrikeValues parameterValues(WeldParametersProgramNodeContribution& parameters)
    {
        return {parameters.getTitle(), parameters.onCurrentPara, parameters.onVoltagePara, parameters.peakPowerNumber};
    }

    StrikeValues spotValues(SpotProgramNodeContribution& spot, SpotWeldProjectProgramNodeContribution* project) const
    {
        // A spot outside a spot-weld project has no standard values to take.
        if (spot.chkSpotStandardParamClicked && project)
            return {spot.getTitle() + " (standard values of " + project->getTitle() + ")", project->standardSpotCurrent,
                project->standardSpotVoltage, project->standardLaserPeakPower};
        return {spot.getTitle(), spot.spotCurrent, spot.spotVoltage, spot.spotPeakPower};
    }

    void readPass(MultiWeldProgramNodeContribution& pass, bool removeInitialRunLimit,
        const std::shared_ptr<WeldStartProgramNodeContribution>& start, const std::shared_ptr<TreeNode>& startTree)
    {
        tags.insert("multi-layer");
        if (removeInitialRunLimit)
            tags.insert("remove initial run limit");
        if (!start || !start->chk_whethere_to_arc || start->parameterID < 0)
            tags.insert("beads without a row of the weld start");
        if (startTree && startTree->isSuppressed())
            tags.insert("beads under a suppressed weld start");
        if (m_parametersInForce)
            tags.insert("beads after weld parameters");
        if (!m_weldStartStruck)
            tags.insert("beads where the weld start strikes nothing");
        // Without a segment to follow there is nothing to weld.
        if (!start || pass.getWeldTrajectory().size() < 2) {
            tags.insert("beads without a seam");
            return;
        }
        // One strike per bead that has a path along the seam.
        int withPath = 0;
        for (const auto& bead : pass.getMultiWeldTrajectory())
            withPath += bead.empty() ? 0 : 1;
        const int struck = std::min(withPath, int(short(pass.numberOfLayers)));
        beads += struck;
        // A row of the pass's own is its beads' whatever is in force.
        StrikeValues inForce = m_inForce;
        if (pass.enableProcessParameters) {
            tags.insert("beads with a row of their own");
            inForce = rowValues(pass.parameterID, pass.getTitle());
        }
        for (int bead = 0; bead < struck; ++bead) {
            StrikeValues values = inForce;
            values.whose = "bead " + std::to_string(bead + 1) + " of " + pass.getTitle() + ": " + values.whose;
            strikeValues.push_back(values);
        }
    }

    void readWeldStart(WeldStartProgramNodeContribution& start, const std::shared_ptr<TreeNode>& startTree)
    {
        // A full circle ends where its weld start is: the weld start's pose
        // is no travel point.
        // Row "No" writes the approach alone, as the arc switch off does.
        const bool strikes = start.chk_whethere_to_arc && start.parameterID >= 0;
        if (!start.chk_whethere_to_arc)
            tags.insert("weld start arc off");
        if (start.parameterID < 0)
            tags.insert("weld start row No");
        bool open = false; // a seam group with a segment to weld
        // After a lone bind point: the segments move without an arc.
        bool weldsNothing = false;
        bool anySegment = false;
        bool afterFullCircle = false;
        bool parametersAhead = false;
        // The weld start strikes with its row when its seam begins with a
        // segment; a seam group that begins later strikes with what is in
        // force where it is struck: at the last point of the bind folder
        // before it, or at its first segment after a spot.
        bool stepBefore = false;
        std::optional<StrikeValues> atBindFolder;
        const StrikeValues row = rowValues(start);
        const auto opening = [&] {
            if (!open && strikes) {
                strikeValues.push_back(stepBefore ? atBindFolder.value_or(m_inForce) : row);
                m_weldStartStruck = true;
            }
        };
        const auto close = [&] {
            if (open && strikes)
                ++seamGroups;
            open = false;
            stepBefore = true;
        };
        const auto children = startTree->getChildrenNotSuppressed();
        for (std::size_t i = 0; i < children.size(); ++i) {
            const auto& child = children[i];
            const auto linear = as<LinearProgramNodeContribution>(child);
            const auto circular = as<CircularProgramNodeContribution>(child);
            if (linear || circular) {
                if (linear ? bool(linear->isSuppress) : bool(circular->isSuppress)) {
                    tags.insert("segment off");
                    continue;
                }
                if (afterFullCircle)
                    tags.insert("segment after a full circle");
                afterFullCircle = circular && circular->fullCircleType;
                anySegment = true;
                if (weldsNothing) {
                    tags.insert("segment after a lone bind point");
                    continue;
                }
                opening();
                open = true;
            } else if (as<IntersectionLineProgramNodeContribution>(child)) {
                // Welded with the segments after it, which end the arc.
                tags.insert("intersection line");
            } else if (auto spot = as<SpotProgramNodeContribution>(child)) {
                tags.insert("spot in a seam");
                tags.insert("spot point");
                spotVoltage(*spot);
                close();
                weldsNothing = false;
                atBindFolder.reset();
                ++spots;
                strikeValues.push_back(spotValues(*spot, nullptr));
                travel(spot->nodePose);
            } else if (const auto parameters = as<WeldParametersProgramNodeContribution>(child)) {
                tags.insert("weld parameters");
                parametersAhead = true;
                m_inForce = parameterValues(*parameters);
                m_parametersInForce = true;
            } else if (!child->getProgramNode()->getProgramNodeContribution()) {
                // A folder of bind points: the arc breaks over the clamp.
                bool bindPoints = false;
                for (const auto& point : child->getChildrenNotSuppressed()) {
                    if (auto bind = as<BindProgramNodeContribution>(point)) {
                        if (bindPoints)
                            travel(bind->getRunningPose());
                        else
                            seamEnds.push_back(bind->getRunningPose());
                        bindPoints = true;
                    }
                }
                if (!bindPoints)
                    continue;
                tags.insert("bind pair");
                const bool lonePoint = child->getChildrenNotSuppressed().size() < 2;
                if (lonePoint)
                    tags.insert("bind folder of one point");
                if (parametersAhead)
                    tags.insert("weld parameters before a bind pair");
                if (!open)
                    tags.insert("bind pair without a segment before it");
                bool segmentAfter = false;
                for (std::size_t k = i + 1; k < children.size(); ++k) {
                    const auto l = as<LinearProgramNodeContribution>(children[k]);
                    const auto c = as<CircularProgramNodeContribution>(children[k]);
                    if ((l && !l->isSuppress) || (c && !c->isSuppress))
                        segmentAfter = true;
                }
                if (!segmentAfter)
                    tags.insert("bind pair at the end");
                close();
                // A lone point only ends the arc; a folder of more points
                // strikes it again for the segments after it.
                weldsNothing = lonePoint;
                atBindFolder = m_inForce;
            }
        }
        close();
        if (!anySegment)
            tags.insert("weld start without a segment");
    }

    std::map<int, CraftParam> m_rows;
    // What the last weld start's row or weld-parameters node put in force.
    StrikeValues m_inForce;
    bool m_parametersInForce = false;
    // The pattern's weld start struck its seam (and so put its row to the
    // welder) at least once.
    bool m_weldStartStruck = false;
};

} // namespace generated_programs
