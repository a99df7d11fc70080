/*
 * Walks a weld start's children once to decide where the arc is struck and ended, then answers
 * questions about single nodes from the stored result. The builder first visits each child,
 * recording the torch position and weld parameters before it and noting those that matter to the
 * arc as a list of steps. Its finish method then runs over that list and sets the strike and end
 * marks. It must come after the last visit, since a mark can depend on the step that follows.
 */
#include "seam/seam_plan.h"

#include <algorithm>

#include "foundation/weld_common_datatype.h"
#include "installation/installation_script.h"
#include "installation/weld_installation_node.h"
#include "positioning/transition/transition_program_node_contribution.h"
#include "program_common/arc_owner.h"
#include "program_common/node_context.h"
#include "program_common/script_pass_memo.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "weld_start/weld_parameters/weld_parameters_in_force.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

using tesk::velk_scope::TreeNode;
using namespace weld_common_datatype::welder_move;

namespace {

// What a child of the weld start is to the arc.
enum class Step { Welds, Binds, Travels };

// Children that neither weld, bind nor travel leave no step, so two neighbours in the list may
// have such children between them in the tree. A whole bind folder makes one step.
struct PlannedStep
{
    Step step;
    const TreeNode* first; // the segment, or the folder's first bind point
    const TreeNode* last; // the segment, or the folder's last bind point
};

// The weld start's settings that decide whether a linear segment writes a
// move; the same for every segment of the seam, so read once.
struct LinearMoveRule
{
    bool rowChosen = false;
    bool moveLineSelected = true;
    bool weaveRefused = false;

    bool moves(LinearProgramNodeContribution& linear) const
    {
        if (linear.isSuppress)
            return false;
        // Without a row the segment moves at the weld start's speed; with
        // one it moves only under a weld start that moves linearly, and not
        // with a weave the controller cannot be given.
        return !rowChosen || (moveLineSelected && !weaveRefused);
    }

    static LinearMoveRule of(ArcOwner& start, const std::shared_ptr<WeldInstallationNode>& install)
    {
        LinearMoveRule rule;
        rule.rowChosen = start.obtainWeldingProcessID() >= 0;
        rule.moveLineSelected = start.reachesSeamLinearly();
        // On this early return weaveRefused stays false: without a row, without an installation
        // node or for laser welding, the weave holds no segment back. The same goes for a weave
        // other than the two tested below.
        if (!rule.rowChosen || !install || int(install->weldTypeIndex) == weld_common_datatype::welder::LASER_WELDING)
            return rule;
        const auto row = start.obtainWeldingProcessParameterInformation();
        if (row.craft_weave == SINE_WEAVE || row.craft_weave == CIRCLE_WEAVE)
            rule.weaveRefused = !InstallationScript::weaveRefusal(row).isEmpty();
        return rule;
    }
};

} // namespace

class SeamPlan::Builder
{
public:
    Builder(SeamPlan& plan, ArcOwner& start, const std::shared_ptr<WeldInstallationNode>& install)
        : m_plan(plan)
        , m_linearRule(LinearMoveRule::of(start, install))
        , m_torch(plan.m_weldStartPoint)
    { }

    void visit(const TreeNodePtr& child)
    {
        // The entry is made before any test, so a suppressed child gets one too. It also means
        // that a node's own move and parameters count only for the nodes after it.
        enter(child.get());
        if (child->isSuppressed())
            return;
        if (const auto linear = NodeContext::contributionOf<LinearProgramNodeContribution>(child)) {
            // Listed even when the segment makes no move; then no step is noted and the torch
            // stays. If A ends at x = 100 and B after it is switched off, C also starts from x =
            // 100.
            m_plan.m_trajectory.push_back(child);
            if (m_linearRule.moves(*linear)) {
                m_steps.push_back({Step::Welds, child.get(), child.get()});
                m_torch = linear->taughtEnd();
            }
        } else if (const auto circular = NodeContext::contributionOf<CircularProgramNodeContribution>(child)) {
            m_plan.m_trajectory.push_back(child);
            if (!circular->isSuppress) {
                m_steps.push_back({Step::Welds, child.get(), child.get()});
                // A full circle comes back to where it began.
                if (!circular->fullCircleType)
                    m_torch = circular->taughtEnd();
            }
        } else if (const auto spot = NodeContext::contributionOf<SpotProgramNodeContribution>(child)) {
            m_steps.push_back({Step::Travels, child.get(), child.get()});
            m_torch = {spot->nodePose, spot->inverseSolutionOfCoordinateSystem};
        } else if (const auto transition = NodeContext::contributionOf<TransitionProgramNodeContribution>(child)) {
            m_steps.push_back({Step::Travels, child.get(), child.get()});
            m_torch = {transition->nodePose, transition->inverseSolutionOfCoordinateSystem};
        } else if (!NodeContext::contributionOf<WeldParametersProgramNodeContribution>(child)) {
            // Whatever is none of the kinds above ends up here, folders included. The early return
            // skips the follow call below, because for a folder it is the children that are
            // followed.
            visitBindFolder(child);
            return;
        }
        m_parameters.follow(child);
    }

    // The roles, once every child is known.
    void finish()
    {
        const auto is = [](const PlannedStep* step, Step kind) { return step && step->step == kind; };
        // Only listed steps count, so a suppressed segment or a parameters node ahead of the first
        // weld does not keep the weld start from striking.
        m_plan.m_weldStartStrikes = !m_steps.empty() && m_steps.front().step == Step::Welds;
        m_plan.m_strikes = m_plan.m_weldStartStrikes;
        m_plan.m_segmentsMove = std::any_of(
            m_steps.begin(), m_steps.end(), [](const PlannedStep& step) { return step.step == Step::Welds; });
        // Whether an arc burns as each step begins.
        bool burning = m_plan.m_weldStartStrikes;
        // Traced for segment, spot, segment: the first burns from the weld start and ends after
        // its move, since a spot follows. The second finds no arc behind the spot, so it strikes
        // before its move and, being last, ends after it.
        for (std::size_t i = 0; i < m_steps.size(); ++i) {
            const PlannedStep& planned = m_steps[i];
            const PlannedStep* before = i > 0 ? &m_steps[i - 1] : nullptr;
            const PlannedStep* after = i + 1 < m_steps.size() ? &m_steps[i + 1] : nullptr;
            if (planned.step == Step::Welds) {
                Entry& segment = m_plan.m_entries[planned.first];
                segment.strikesBefore = !burning && is(before, Step::Travels);
                // The segment's own strike has to be added before asking whether there is an arc
                // to end; otherwise a segment between two travel points would strike and not end.
                burning = burning || segment.strikesBefore;
                segment.endsAfter = burning && (!after || is(after, Step::Travels));
                burning = burning && !segment.endsAfter;
                m_plan.m_strikes = m_plan.m_strikes || segment.strikesBefore;
            } else if (planned.step == Step::Binds) {
                // Uses burning as the folder is reached, before it is overwritten below. A folder
                // ahead of the first segment has no arc to end, yet its last point may still
                // strike for the segment that follows.
                m_plan.m_entries[planned.first].endsAfter = burning;
                // A bind point alone in its folder only ends the arc; the
                // segments after it move without one.
                burning = planned.first != planned.last && is(after, Step::Welds);
                // With segment, pair, segment, the pair's last point strikes and the second
                // segment goes on with that arc. With a single point, burning is false from here,
                // and the second segment, having no travel point before it, moves without an arc.
                m_plan.m_entries[planned.last].strikesAfter = burning;
                m_plan.m_strikes = m_plan.m_strikes || burning;
            }
        }
    }

private:
    Entry& enter(const TreeNode* node)
    {
        Entry& entry = m_plan.m_entries[node];
        entry.torchBefore = m_torch;
        entry.parametersInForce = m_parameters.current();
        return entry;
    }

    // A folder of bind points breaks the weld; any other child leaves the
    // arc and the torch as they are. Weld-parameters nodes anywhere in it
    // are in force from where the script writes them on.
    void visitBindFolder(const TreeNodePtr& folder)
    {
        const TreeNode* first = nullptr;
        const TreeNode* last = nullptr;
        // Suppressed points are passed over, so a pair with one of them suppressed counts as a
        // lone point: first and last are the same and nothing is struck after it.
        for (const auto& point : folder->getChildrenNotSuppressed()) {
            const auto bind = NodeContext::contributionOf<BindProgramNodeContribution>(point);
            if (bind) {
                enter(point.get());
                if (!first)
                    first = point.get();
                last = point.get();
                m_torch = {bind->bindPointPose, bind->inverseSolutionOfCoordinateSystem};
            }
            m_parameters.follow(point);
        }
        // A folder without an active bind point adds no step, so the segments on either side
        // become neighbours and the arc burns on between them.
        if (first)
            m_steps.push_back({Step::Binds, first, last});
    }

    SeamPlan& m_plan;
    const LinearMoveRule m_linearRule;
    PointPose m_torch;
    WeldParametersInForce m_parameters;
    std::vector<PlannedStep> m_steps;
};

std::shared_ptr<const SeamPlan> SeamPlan::of(ArcOwner& start, const TreeNodePtr& startTree, const NodeContext& asker)
{
    return start.scriptPassMemo().remember<SeamPlan>([&] {
        auto plan = std::make_shared<SeamPlan>();
        // Set before the builder is made, which copies it as the torch's first position.
        plan->m_weldStartPoint = start.seamStartPoint();
        if (!startTree)
            return plan;
        Builder builder(*plan, start, asker.installation());
        for (const auto& child : startTree->getChildren())
            builder.visit(child);
        builder.finish();
        return plan;
    });
}

std::shared_ptr<const SeamPlan> SeamPlan::above(const NodeContext& node)
{
    const auto startTree = node.treeAbove<ArcOwner>();
    const auto start = NodeContext::contributionOf<ArcOwner>(startTree);
    return start ? of(*start, startTree, node) : nullptr;
}

const SeamPlan::Entry* SeamPlan::entry(const TreeNode* node) const
{
    // A lookup with find adds no entry, so asking about a node the pass did not meet leaves the
    // shared plan unchanged.
    const auto it = m_entries.find(node);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool SeamPlan::strikesBefore(const TreeNode* node) const
{
    const Entry* found = entry(node);
    return found && found->strikesBefore;
}

bool SeamPlan::strikesAfter(const TreeNode* node) const
{
    const Entry* found = entry(node);
    return found && found->strikesAfter;
}

bool SeamPlan::endsAfter(const TreeNode* node) const
{
    const Entry* found = entry(node);
    return found && found->endsAfter;
}

SeamPlan::PointPose SeamPlan::torchBefore(const TreeNode* node) const
{
    const Entry* found = entry(node);
    return found ? found->torchBefore : m_weldStartPoint;
}

std::shared_ptr<WeldParametersProgramNodeContribution> SeamPlan::parametersInForce(const TreeNode* node) const
{
    const Entry* found = entry(node);
    return found ? found->parametersInForce : nullptr;
}
