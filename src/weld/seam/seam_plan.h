#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <velk_scope/tree_node.h>

class ArcOwner;
class NodeContext;
class WeldParametersProgramNodeContribution;

// What a weld start's children do with the arc, decided in one pass over
// them: which segments move the torch, where each stretch of welding (an arc
// group) starts and ends, where the torch stands before each node and which
// weld-parameters node is in force there.
//
// The children fall into welded segments, bind folders (their first bind
// point ends the arc, their last strikes it again), travel points (spot and
// transition points, which must never be reached with the seam's arc on) and
// the rest, which changes nothing. The rules that follow keep the arc on
// exactly while segments weld:
// - the weld start strikes only when its first such child is a welded
//   segment: a seam with nothing to weld strikes nothing;
// - a welded segment ends the arc when a travel point or nothing follows it,
//   and strikes it again when it follows a travel point;
// - a bind folder's first point ends the arc when one burns there, its last
//   point strikes again only when a welded segment follows; a bind point
//   alone in its folder only ends the arc, and the segments after it weld
//   nothing until a travel point.
// Whether the lines are arc, laser or nothing at all (no row, arc switched
// off, dry run) is the weld start's affair; the plan only says where.
class SeamPlan
{
public:
    using TreeNodePtr = std::shared_ptr<tesk::velk_scope::TreeNode>;
    using PointPose = std::pair<std::vector<double>, std::string>;

    // The plan of the weld start's children as they stand now, worked out
    // once while the weld start writes its script; an empty plan when the
    // weld start has no tree node.
    // `asker`: any node's context, to reach the welding installation.
    static std::shared_ptr<const SeamPlan> of(ArcOwner& start, const TreeNodePtr& startTree, const NodeContext& asker);
    // The plan of the weld start above the node; empty when there is none.
    static std::shared_ptr<const SeamPlan> above(const NodeContext& node);

    bool weldStartStrikes() const { return m_weldStartStrikes; }
    // Whether an arc is struck anywhere in the seam: by the weld start, or
    // again after a travel point or a bind pair.
    bool strikes() const { return m_strikes; }
    // Whether a segment of the seam moves the torch, at the row's speed
    // where the weld start names one.
    bool segmentsMove() const { return m_segmentsMove; }

    // The linear and circular children the writer reaches (not suppressed in
    // the tree), in program order, whatever their own suppress switch says.
    const std::vector<TreeNodePtr>& trajectory() const { return m_trajectory; }

    // Segment: the arc is struck again just before the node's move.
    bool strikesBefore(const tesk::velk_scope::TreeNode* node) const;
    // Bind point: the arc is struck again after the node's move.
    bool strikesAfter(const tesk::velk_scope::TreeNode* node) const;
    // Segment or bind point: the arc is ended after the node's move.
    bool endsAfter(const tesk::velk_scope::TreeNode* node) const;

    // Where the torch stands when the node (a child of the weld start, or a
    // bind point) starts to move: the end of the nearest preceding node that
    // moved it, or the weld start's own point. A full circle ends where it
    // began.
    PointPose torchBefore(const tesk::velk_scope::TreeNode* node) const;

    // The weld-parameters node in force as the node's lines begin: the last
    // one the script writes before it since the weld start, in a folder
    // too (WeldParametersInForce); empty when the weld start's own row is.
    std::shared_ptr<WeldParametersProgramNodeContribution> parametersInForce(
        const tesk::velk_scope::TreeNode* node) const;

private:
    struct Entry
    {
        bool strikesBefore = false;
        bool strikesAfter = false;
        bool endsAfter = false;
        PointPose torchBefore;
        std::shared_ptr<WeldParametersProgramNodeContribution> parametersInForce;
    };
    class Builder;

    const Entry* entry(const tesk::velk_scope::TreeNode* node) const;

    bool m_weldStartStrikes = false;
    bool m_strikes = false;
    bool m_segmentsMove = false;
    PointPose m_weldStartPoint;
    std::vector<TreeNodePtr> m_trajectory;
    std::unordered_map<const tesk::velk_scope::TreeNode*, Entry> m_entries;
};
