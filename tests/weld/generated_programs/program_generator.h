/*
 * A single random engine, started from the seed, decides the program: the steps draw from it in a
 * fixed order and act on one tree held by the host. Adding, removing or reordering a draw
 * therefore changes what later steps make of the same seed. The process rows are written first,
 * then nodes are added under the root, edited, and finally given poses, so that the poses go to
 * the tree as the edits left it. Random lists of nodes are taken from the tree at the moment they
 * are needed, and the edits are logged as they are made.
 */
#pragma once

// Builds one welding program from a seed the way a user builds it on the
// screens: the weld program root's, the weld pattern's, the weld start's,
// the segments' and the spot nodes' own actions, then the edits a user makes
// afterwards (suppress, delete, rename, add a layer, a bind pair at the end,
// a spot point in a seam, MoveJ or MoveL, dry run, a process row of
// frequency 0), and finally every point taught at a pose the robot reaches.
// Each choice is written to the edit log, so a failing program can be built
// again by hand.

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <velk_scope/folder_node.h>

#include "generated_program_host.h"
#include "positioning/single_point/single_point_move_contribution.h"
#include "positioning/transition/transition_program_node_contribution.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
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

// The four ways the installation drives the welder.
enum class WelderForm { Io, Device, DirectDriver, Laser };

// The text goes into the edit log, where it names the welder of a failing program.
inline const char* nameOf(WelderForm form)
{
    // There is no default case, so a compiler that checks switches over enums can point out a form
    // added later. The line after the switch is reached only by a value outside the enum.
    switch (form) {
    case WelderForm::Io:
        return "I/O";
    case WelderForm::Device:
        return "weld_agent";
    case WelderForm::DirectDriver:
        return "AOTAI";
    case WelderForm::Laser:
        return "laser";
    }
    return "?";
}

// A pose the robot reaches and the joint angles that reach it.
struct Taught
{
    // Six values by the rule of ProgramShape, which passes over travel poses of another size.
    std::vector<double> pose;
    std::vector<double> joints;
};

// One object serves one program: the engine, the edit log and the last weld start carry over from
// call to call, and nothing here resets them or the host's tree.
class ProgramGenerator
{
public:
    // Gives a reachable point; near a given one when `near` is set.
    using PointSource = std::function<Taught(std::mt19937_64&, const Taught* near)>;

    // The host is kept by reference and must outlive the generator. The form is handed in rather
    // than drawn, so one seed can be tried with different welders. The standard leaves the
    // algorithms of its distributions open, so a seed is tied to the standard library the test is
    // built with.
    ProgramGenerator(GeneratedProgramHost& host, std::uint64_t seed, WelderForm form, PointSource points)
        : m_host(host)
        , m_rng(seed)
        , m_form(form)
        , m_points(std::move(points))
    { }

    // The order matters: a later step looks up the nodes that earlier ones have put in the tree,
    // and a node added after the last step would have no taught pose.
    void build()
    {
        // The rows must be there first, since nodes further on choose them by number: a pass may
        // take row 2.
        installation();
        auto root = m_host.insertRoot();
        if (chance(0.15)) {
            root->setImitateRun(true);
            log("root: dry run (\"Imitate run\") on");
        } else {
            // Set in both branches, so that the program does not depend on the root's default.
            root->setImitateRun(false);
        }
        // Through weld_agent every cycle of the detection thread is a
        // request: fewer of those programs watch the arc, to keep their runs
        // short.
        const bool deviceService = m_form == WelderForm::Device || m_form == WelderForm::DirectDriver;
        // One draw is made whatever the form; only its probability differs.
        const bool detection = chance(deviceService ? 0.2 : 0.5);
        root->setArcDetetion(detection);
        log(std::string("root: arc detection ") + (detection ? "on" : "off"));
        root->buildWeldProcess();
        log("root: build weld process");
        if (chance(0.3)) {
            root->addWeldProcess();
            log("root: add weld process");
        }
        // Looked up after the optional second weld process, so that whatever patterns it adds
        // under the root are filled as well.
        for (const auto& pattern : childrenOf<WeldPatternsProgramNodeContribution>(m_host.rootTree))
            buildPattern(pattern);
        if (chance(0.35)) {
            root->buildSpotWeldProject();
            log("root: build spot-weld project");
            for (const auto& project : childrenOf<SpotWeldProjectProgramNodeContribution>(m_host.rootTree))
                buildSpotProject(project);
        }
        laterEdits();
        // Poses are drawn after the last edit. However many numbers the point source takes from
        // the shared engine, it cannot change which nodes this program has.
        teach(m_host.rootTree);
    }

    // The smallest program that welds with the installation's first process
    // row: one weld pattern whose weld start strikes the arc for one linear
    // seam.
    void buildOneSeam()
    {
        // This still draws from the engine: the weaves, a possible frequency of 0 and the decimal
        // voltages vary with the seed even here, while the tree itself does not.
        installation();
        auto root = m_host.insertRoot();
        // A dry run would strike no arc at all: ProgramShape expects 0 strikes of it.
        root->setImitateRun(false);
        root->setArcDetetion(false);
        root->buildWeldProcess();
        for (const auto& pattern : childrenOf<WeldPatternsProgramNodeContribution>(m_host.rootTree))
            if (auto start
                = GeneratedProgramHost::contributionOf<WeldStartProgramNodeContribution>(weldStartOf(pattern)))
                start->addLinear();
        log("one seam: root, weld pattern, weld start, linear");
        teach(m_host.rootTree);
    }

    // The edits in the order they were made, the installation's first. The reference is good for
    // as long as the generator lives.
    const std::vector<std::string>& edits() const { return m_edits; }

private:
    // Each call that is reached uses up randomness. Where it stands behind && or ||, the
    // conditions before it decide whether a draw happens at all.
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    // Both ends are included, and `from` must not exceed `to`. A caller that picks an index up to
    // size() - 1 has to rule out an empty list first.
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_rng); }
    void log(const std::string& edit) { m_edits.push_back(edit); }
    static std::string number(double value)
    {
        // A stream writes 120 as "120" and 18.5 as "18.5", where std::to_string would pad both to
        // six decimals.
        std::ostringstream text;
        text << value;
        return text.str();
    }

    static std::string title(const std::shared_ptr<TreeNode>& node)
    {
        // A node without a contribution, such as the folder that holds bind points, has no title
        // of its own and gets a fixed one.
        const auto programNode = node ? node->getProgramNode() : nullptr;
        const auto contribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
        return contribution ? contribution->getTitle() : std::string("(folder)");
    }

    // Looks one level down only and includes suppressed children. The result is a copy of the
    // list, so a caller may add nodes to the same parent while it loops; the new ones are not
    // visited.
    template <typename T>
    std::vector<std::shared_ptr<TreeNode>> childrenOf(const std::shared_ptr<TreeNode>& parent) const
    {
        std::vector<std::shared_ptr<TreeNode>> found;
        for (const auto& child : parent->getChildren())
            if (GeneratedProgramHost::contributionOf<T>(child))
                found.push_back(child);
        return found;
    }

    // Every node below `node`, depth first.
    static void collect(const std::shared_ptr<TreeNode>& node, std::vector<std::shared_ptr<TreeNode>>& nodes)
    {
        // A parent comes before its children. Nodes are appended, so a caller that collects again
        // must clear the list first.
        for (const auto& child : node->getChildren()) {
            nodes.push_back(child);
            collect(child, nodes);
        }
    }

    // Fills the arc and the laser fields alike, so the same row serves whichever welder the
    // program is for. The two rows of a program differ in current, 180 A against 120 A, which lets
    // a strike with the wrong row show.
    static CraftParam row(int id, int weave, double current)
    {
        CraftParam row;
        row.id = id;
        row.craft_speed = 40;
        row.craft_current = current;
        row.craft_voltage = 24;
        row.craft_off_current = 90;
        row.craft_off_voltage = 18;
        row.craft_arc_extinguishing_time = 0.5;
        row.craft_weave = weave;
        // Not 0, so that a weave of frequency 0 comes about only through the deliberate edit in
        // installation().
        row.craft_frequency = 2;
        row.craft_amplitude = 2;
        // Within what the laser table's cells take (0 to 10 and 0 to 5).
        row.craft_power = 5;
        row.craft_las_frequency = 3;
        row.craft_ramp_time = 100;
        row.craft_slow_descent_time = 100;
        return row;
    }

    void installation()
    {
        const auto install = m_host.install();
        // ProgramShape reads this index back: 1 means a laser, whose rows it then takes from the
        // laser's own table.
        install->weldTypeIndex = m_form == WelderForm::Laser ? 1 : 0;
        install->communicationTypeIndex = (m_form == WelderForm::Device || m_form == WelderForm::DirectDriver) ? 1 : 0;
        // A machine whose arc the device form watches; the direct driver is
        // chosen by the vendor's name.
        install->weldingMachineType = 0;
        if (m_form == WelderForm::DirectDriver)
            install->selectWeldingMachineName = std::string("AOTAI");
        log(std::string("installation: welder ") + nameOf(m_form));
        // The position in this list is the number stored in craft_weave, so the list must cover
        // the whole range of the picks below, 0 to 4.
        static const char* const weaves[] = {"none", "sine", "spiral", "crescent", "trapezoid"};
        auto first = row(1, pick(0, 4), 180);
        auto second = row(2, pick(0, 4), 120);
        log(std::string("installation: row 1 weave ") + weaves[first.craft_weave] + ", row 2 weave "
            + weaves[second.craft_weave]);
        // Limited to sine and spiral, the two weaves for which ProgramShape sets its tag for
        // frequency 0. With another weave the second condition is not evaluated and no number is
        // drawn.
        if ((first.craft_weave == 1 || first.craft_weave == 2) && chance(0.1)) {
            first.craft_frequency = 0;
            log("installation: row 1 frequency 0");
        }
        // The process table takes fractions of a volt.
        if (chance(0.25)) {
            // Both are fractions on purpose: ProgramShape compares a voltage with its floor, 22.5
            // with 22, and tags the program "decimal voltage".
            first.craft_voltage = 22.5;
            first.craft_off_voltage = 18.5;
            log("installation: row 1 22.5 V, end 18.5 V");
        }
        // The rows are local copies until here, so a change to them has to come before this call.
        m_host.setRows({first, second});
    }

    std::shared_ptr<TreeNode> weldStartOf(const std::shared_ptr<TreeNode>& pattern) const
    {
        // The first weld start counts, suppressed or not, which is also how ProgramShape finds a
        // pattern's weld start.
        const auto starts = childrenOf<WeldStartProgramNodeContribution>(pattern);
        return starts.empty() ? nullptr : starts.front();
    }

    void buildPattern(const std::shared_ptr<TreeNode>& patternTree)
    {
        const auto pattern = GeneratedProgramHost::contributionOf<WeldPatternsProgramNodeContribution>(patternTree);
        const auto startTree = weldStartOf(patternTree);
        const auto start = GeneratedProgramHost::contributionOf<WeldStartProgramNodeContribution>(startTree);
        if (!start)
            return;
        const std::string name = title(patternTree);
        // One pattern in ten gets no segment here, which covers a weld start with nothing to weld;
        // otherwise 1, 2 or 3 are equally likely.
        for (int i = chance(0.1) ? 0 : pick(1, 3); i > 0; --i) {
            if (chance(0.35)) {
                start->addCircular();
                log(name + ": weld start: add circular");
            } else {
                start->addLinear();
                log(name + ": weld start: add linear");
            }
        }
        for (const auto& segment : childrenOf<CircularProgramNodeContribution>(startTree)) {
            if (chance(0.3)) {
                GeneratedProgramHost::contributionOf<CircularProgramNodeContribution>(segment)->setFullCircleType(true);
                log(name + ": " + title(segment) + ": full circle");
            }
        }
        // Comes after the segments, since it hangs the bind folder on one of them, and before the
        // insertions below, which may then land on either side of that folder.
        addBindPair(name, startTree);
        if (chance(0.2)) {
            const auto children = startTree->getChildren();
            // The upper end is one past the last child. With 3 children the pick is 0 to 3, and 3
            // stands for "append", passed on as nullptr. An empty weld start gives 0, which also
            // appends.
            const int at = pick(0, int(children.size()));
            // Unlike row 1 (180 A, 24 V, power 5) in all three values, so a strike shows which of
            // the two it was given. Row 2 shares the 120 A and differs in voltage and power.
            placeWeldParameters(
                startTree, at == int(children.size()) ? nullptr : children[std::size_t(at)], {120, 20, 4});
            log(name + ": weld start: insert weld parameters at " + std::to_string(at) + " (120 A, 20 V, power 4)");
        }
        if (chance(0.15)) {
            start->addSpotPoint();
            log(name + ": weld start: add spot point (a spot in the seam)");
            for (const auto& spot : childrenOf<SpotProgramNodeContribution>(startTree))
                ownSpotValues(spot);
        }
        // No screen offers the intersection line; placed ahead of a seam's
        // segments it is one more stretch of that seam.
        const auto segments = startTree->getChildren();
        // By now the first child may also be a weld-parameters node or a spot; the intersection
        // line goes ahead of whatever stands first.
        if (!segments.empty() && chance(0.08)) {
            startTree->insertChildBefore(segments.front(),
                m_host.factory()->createUserProgramNode(serviceTypeName<IntersectionLineProgramNodeService>()));
            log(name + ": weld start: insert intersection line first");
        }
        if (chance(0.1)) {
            // ProgramShape then expects no strike from the seam itself, while spots in it and
            // beads of later passes still count.
            start->setWhethereToArc(false);
            log(name + ": weld start: arc off");
        }
        if (chance(0.05)) {
            // A negative number means that no row is chosen. ProgramShape treats it like the arc
            // switched off: the seam strikes nothing.
            start->setParameterID(-1);
            log(name + ": weld start: process row \"No\"");
        }
        if (chance(0.5)) {
            start->setPbnMoveType(MoveNode::MOVE_L, true);
            log(name + ": weld start: MoveL");
        }
        if (chance(0.2)) {
            for (int layers = pick(1, 2); layers > 0; --layers) {
                // The pattern screen's "add multi-layer" button.
                pattern->setCurrentChildrenIsSuppress(true);
                pattern->addMultiWelProgramNode();
                log(name + ": add multi-layer");
            }
            // Values of their own for the beads: a row of the pass's own
            // ("use Craft" on its screen), or given right before them.
            const auto passes = childrenOf<MultiWeldProgramNodeContribution>(patternTree);
            // Fetched after the last layer was added. Each pass decides for itself, so beads with
            // row 2 and beads with the values in force can meet in one pattern.
            for (const auto& passTree : passes) {
                const auto pass = GeneratedProgramHost::contributionOf<MultiWeldProgramNodeContribution>(passTree);
                if (pass && chance(0.25)) {
                    pass->setEnableProcessParameters(true);
                    pass->setParameterID(2);
                    log(name + ": " + title(passTree) + ": use row 2");
                }
            }
            if (!passes.empty() && chance(0.4)) {
                // Reaches the passes that did not take a row of their own; for the others
                // ProgramShape lets the pass's row win. The 150 A match neither row, so the source
                // of a bead's current can be told.
                placeWeldParameters(patternTree, passes.front(), {150, 20, 3});
                log(name + ": insert weld parameters before the first pass (150 A, 20 V, power 3)");
            }
            if (chance(0.4)) {
                // The box and the suppression are opposites: checked leaves the children active,
                // unchecked suppresses them. Without this step the state set while adding the
                // layers stands.
                const bool checked = chance(0.5);
                // The pattern screen's "remove initial run limit" box.
                pattern->setRemoveInitialRunLimit(checked);
                pattern->setCurrentChildrenIsSuppress(!checked);
                log(name + ": remove initial run limit " + (checked ? "checked" : "unchecked"));
            }
        }
    }

    // A weld-parameters node (no screen adds one; a stored program may hold
    // it) placed before `before`, or last.
    struct ParameterValues
    {
        double current;
        double voltage;
        double peakPower;
    };
    void placeWeldParameters(
        const std::shared_ptr<TreeNode>& parent, const std::shared_ptr<TreeNode>& before, ParameterValues values)
    {
        const auto node = m_host.factory()->createUserProgramNode(serviceTypeName<WeldParametersProgramNodeService>());
        // A null `before` means the end. The values are written through the node that the tree
        // hands back from the insertion.
        const auto placed = before ? parent->insertChildBefore(before, node) : parent->addChild(node);
        if (auto parameters = GeneratedProgramHost::contributionOf<WeldParametersProgramNodeContribution>(placed)) {
            parameters->setArcOnCurrent(values.current);
            parameters->setArcOnVoltage(values.voltage);
            parameters->setPeakPower(values.peakPower);
        }
    }

    // Half the spot points weld with values of their own: the spot screen's
    // standard box cleared and its fields filled.
    void ownSpotValues(const std::shared_ptr<TreeNode>& spotTree)
    {
        const auto spot = GeneratedProgramHost::contributionOf<SpotProgramNodeContribution>(spotTree);
        // A spot that fails the draw keeps its standard switch as it was created, and nothing is
        // logged for it.
        if (!spot || !chance(0.5))
            return;
        using weld_common_datatype::welder::ARC_WELDING;
        using weld_common_datatype::welder::LASER_WELDING;
        // Gives 60 to 200 A in steps of 10: a pick of 13 makes 130 A. The three values are drawn
        // for every form, so the welder has no influence on the draws that follow.
        const double current = 10 * pick(6, 20);
        const double voltage = chance(0.5) ? 18.5 : 21;
        const double power = pick(1, 9);
        // While this is set, ProgramShape expects a spot of a spot-weld project to strike with the
        // project's standard values, and the fields below would not count.
        spot->chkSpotStandardParamClicked = false;
        // Arc and laser values are both filled in, so the spot has values of its own under either
        // kind of welder.
        spot->setSpotCurrent(ARC_WELDING, current);
        spot->setSpotVoltage(ARC_WELDING, voltage);
        spot->setSpotTime(ARC_WELDING, 0.5);
        spot->setSpotPeakPower(LASER_WELDING, power);
        spot->setSpotTime(LASER_WELDING, 0.5);
        log(title(spotTree) + ": own values " + number(current) + " A, " + number(voltage) + " V, power "
            + number(power));
    }

    // "Add bind point" on a segment puts a bind folder right after it; on
    // the last segment that is the end of the seam.
    void addBindPair(const std::string& name, const std::shared_ptr<TreeNode>& startTree)
    {
        // Drawn before the list is looked at, so a weld start without children uses up the same
        // draw as one with segments.
        if (!chance(0.3))
            return;
        const auto children = startTree->getChildren();
        if (children.empty())
            return;
        const auto segment = children[std::size_t(pick(0, int(children.size()) - 1))];
        // Only linear and circular segments offer the action. Another kind of child ends the step
        // without a log entry.
        if (auto linear = GeneratedProgramHost::contributionOf<LinearProgramNodeContribution>(segment))
            linear->addNewBind();
        else if (auto circular = GeneratedProgramHost::contributionOf<CircularProgramNodeContribution>(segment))
            circular->addNewBind();
        else
            return;
        log(name + ": " + title(segment) + ": add bind point");
    }

    void buildSpotProject(const std::shared_ptr<TreeNode>& projectTree)
    {
        const auto project = GeneratedProgramHost::contributionOf<SpotWeldProjectProgramNodeContribution>(projectTree);
        const std::string name = title(projectTree);
        for (int i = pick(1, 3); i > 0; --i) {
            project->addSpotNode();
            log(name + ": add spot point");
        }
        // Runs before the transitions add further spots below, so those later ones keep the values
        // they were created with.
        for (const auto& spotTree : childrenOf<SpotProgramNodeContribution>(projectTree))
            ownSpotValues(spotTree);
        for (const auto& spotTree : childrenOf<SpotProgramNodeContribution>(projectTree)) {
            if (chance(0.3)) {
                GeneratedProgramHost::contributionOf<SpotProgramNodeContribution>(spotTree)->addTransitionProgramNode();
                log(name + ": " + title(spotTree) + ": add transition point");
            }
        }
        // The list is read afresh, so it holds the transitions just added. Spots created in this
        // loop are not visited again, which keeps the project from growing without end.
        for (const auto& transition : childrenOf<TransitionProgramNodeContribution>(projectTree)) {
            if (chance(0.3)) {
                GeneratedProgramHost::contributionOf<TransitionProgramNodeContribution>(transition)->addSpotNode();
                log(name + ": " + title(transition) + ": add spot point");
            }
        }
    }

    // Suppress, delete, rename and the move kind, on nodes picked at random.
    void laterEdits()
    {
        std::vector<std::shared_ptr<TreeNode>> nodes;
        collect(m_host.rootTree, nodes);
        if (nodes.empty())
            return;
        // Captures the list by reference, so after a deletion it picks from the list collected
        // anew.
        const auto any = [&] { return nodes[std::size_t(pick(0, int(nodes.size()) - 1))]; };
        if (chance(0.15)) {
            const auto node = any();
            // Any node may be hit, a whole pattern or weld start included. It stays in the tree
            // and is still taught later.
            node->setSuppressed(true);
            log(title(node) + ": suppress");
        }
        if (chance(0.15)) {
            const auto node = any();
            // Deletion is kept to segments, bind points and spots. When the pick falls on another
            // kind nothing happens, so fewer than 15 % of the programs lose a node.
            const auto segmentLike = GeneratedProgramHost::contributionOf<LinearProgramNodeContribution>(node)
                || GeneratedProgramHost::contributionOf<CircularProgramNodeContribution>(node)
                || GeneratedProgramHost::contributionOf<BindProgramNodeContribution>(node)
                || GeneratedProgramHost::contributionOf<SpotProgramNodeContribution>(node);
            if (segmentLike && node->getParent()) {
                // Logged while the node is still in its place in the tree.
                log(title(node) + ": delete");
                node->getParent()->removeChild(node);
                // The old list still holds the removed node and whatever was below it. Without a
                // new one the steps below could edit nodes that are no longer in the program and
                // log edits that nobody could repeat.
                nodes.clear();
                collect(m_host.rootTree, nodes);
            }
        }
        if (chance(0.15))
            rename(any());
        // MoveL instead of the default MoveJ, as the move-kind buttons choose.
        for (const auto& node : nodes) {
            // Drawn for each node before its kind is known; a node without one of these move kinds
            // uses up a draw and stays as it is.
            if (!chance(0.4))
                continue;
            if (auto point = GeneratedProgramHost::contributionOf<SinglePointMoveContribution>(node))
                point->setPbnMoveType(MoveNode::MOVE_L, true);
            else if (auto bind = GeneratedProgramHost::contributionOf<BindProgramNodeContribution>(node))
                bind->setPbnMoveType(MoveNode::MOVE_L, true);
            else if (auto transition = GeneratedProgramHost::contributionOf<TransitionProgramNodeContribution>(node))
                transition->setPushButtonMotionMethod(MoveNode::MOVE_L);
            else
                continue;
            log(title(node) + ": MoveL");
        }
    }

    void rename(const std::shared_ptr<TreeNode>& node)
    {
        // The number is drawn before the kind is known. A node of a kind not handled below, a pass
        // for example, keeps its name and leaves no log entry.
        const std::string name = "Renamed_" + std::to_string(pick(1, 99));
        if (auto linear = GeneratedProgramHost::contributionOf<LinearProgramNodeContribution>(node))
            linear->setNodeName(name);
        else if (auto circular = GeneratedProgramHost::contributionOf<CircularProgramNodeContribution>(node))
            circular->setNodeName(name);
        else if (auto spot = GeneratedProgramHost::contributionOf<SpotProgramNodeContribution>(node))
            spot->setNodeName(name);
        else if (auto transition = GeneratedProgramHost::contributionOf<TransitionProgramNodeContribution>(node))
            transition->setNodeName(name);
        else if (auto project = GeneratedProgramHost::contributionOf<SpotWeldProjectProgramNodeContribution>(node))
            project->rename(name);
        else if (auto point = GeneratedProgramHost::contributionOf<SinglePointMoveContribution>(node))
            point->setShowName(name);
        else if (auto start = GeneratedProgramHost::contributionOf<WeldStartProgramNodeContribution>(node))
            start->setShowName(name);
        else if (auto bind = GeneratedProgramHost::contributionOf<BindProgramNodeContribution>(node))
            bind->setShowName(name);
        else
            return;
        log(title(node) + ": rename to " + name);
    }

    // Every point of the tree at a pose of its own, as the teach dialog
    // gives it; the beads' starts next to their weld start.
    void teach(const std::shared_ptr<TreeNode>& node)
    {
        const std::vector<double> offset(6, 0.0);
        // Goes over suppressed children too, so a node left out of the run still has a pose.
        // Parents come before children and siblings go in tree order, on which the beads below
        // depend.
        for (const auto& child : node->getChildren()) {
            // Empty for a folder. The casts below then all give null, no branch is taken, and the
            // recursion at the end still reaches the bind points inside.
            const auto contribution = child->getProgramNode()->getProgramNodeContribution();
            if (auto point = std::dynamic_pointer_cast<SinglePointMoveContribution>(contribution)) {
                const Taught t = next();
                point->setPose(t.pose, t.joints, offset);
            } else if (auto start = std::dynamic_pointer_cast<WeldStartProgramNodeContribution>(contribution)) {
                // Remembered for the passes that follow this weld start in the tree.
                m_lastWeldStart = next();
                start->setPose(m_lastWeldStart.pose, m_lastWeldStart.joints, offset);
            } else if (auto linear = std::dynamic_pointer_cast<LinearProgramNodeContribution>(contribution)) {
                const Taught t = next();
                linear->setPose(t.pose, t.joints, offset);
            } else if (auto circular = std::dynamic_pointer_cast<CircularProgramNodeContribution>(contribution)) {
                // Two separate statements fix the order of the draws, via point first. As
                // arguments of one call they could be evaluated in either order, and a seed would
                // no longer stand for one program.
                const Taught via = next();
                const Taught end = next();
                circular->setPose(weld_common_datatype::welder_move::VIA_POINT, via.pose, via.joints, offset);
                circular->setPose(weld_common_datatype::welder_move::END_POINT, end.pose, end.joints, offset);
            } else if (auto bind = std::dynamic_pointer_cast<BindProgramNodeContribution>(contribution)) {
                const Taught t = next();
                bind->setPose(t.pose, t.joints, offset);
            } else if (auto spot = std::dynamic_pointer_cast<SpotProgramNodeContribution>(contribution)) {
                const Taught t = next();
                spot->setNodePose(t.pose, t.joints, offset);
            } else if (auto transition = std::dynamic_pointer_cast<TransitionProgramNodeContribution>(contribution)) {
                const Taught t = next();
                transition->setNodePose(t.pose, t.joints, offset);
            } else if (auto pass = std::dynamic_pointer_cast<MultiWeldProgramNodeContribution>(contribution)) {
                // One pose per bead, counted from 0; a pass of no layers draws nothing.
                for (short bead = 0; bead < short(pass->numberOfLayers); ++bead) {
                    // Relies on a weld start having been visited earlier in the walk; before the
                    // first one the remembered point is empty.
                    const Taught t = m_points(m_rng, &m_lastWeldStart);
                    pass->setNodePose(bead, t.pose, t.joints, offset);
                }
            } else if (auto line = std::dynamic_pointer_cast<IntersectionLineProgramNodeContribution>(contribution)) {
                // The node has no teach action of its own: its screen writes
                // the three waypoints straight into the node.
                const Taught a = next();
                const Taught b = next();
                const Taught c = next();
                line->waypoint1Pose = a.pose;
                line->waypoint1Joints = a.joints;
                line->waypoint2Pose = b.pose;
                line->waypoint2Joints = b.joints;
                line->waypoint3Pose = c.pose;
                line->waypoint3Joints = c.joints;
            }
            teach(child);
        }
    }

    // A point with no other point to stay close to; the beads are the exception and call the
    // source directly.
    Taught next() { return m_points(m_rng, nullptr); }

    GeneratedProgramHost& m_host;
    // Shared with the point source, which gets it by reference and advances it as well.
    std::mt19937_64 m_rng;
    WelderForm m_form;
    PointSource m_points;
    std::vector<std::string> m_edits;
    Taught m_lastWeldStart;
};

} // namespace generated_programs
