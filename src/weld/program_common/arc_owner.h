#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <velk_scope/program_node.h>
#include <velk_scope/script_writer.h>

#include "installation/process_rows/craft_param.h"

class ScriptPassMemo;

// What the nodes that weld along a seam (its segments, bind points and a
// multi-layer pass beside it) ask of the weld start that strikes the seam's
// arc: its process row, how the torch moves along the seam, whether and how
// the arc is struck, ended and watched, and the seam's own bookkeeping. They
// reach it through this, so no node type below the weld start includes its
// class.
class ArcOwner
{
public:
    using Writer = std::shared_ptr<tesk::velk_scope::ScriptWriter>;
    using CraftParam = weld_common_datatype::weld_node_management::CraftParam;
    using PointPose = std::pair<std::vector<double>, std::string>;

    virtual ~ArcOwner() = default;

    // --- the process row -------------------------------------------------
    // The chosen row's id; below 0 for none: "No" (-1), or an id the weld
    // start refuses to run with.
    virtual int obtainWeldingProcessID() = 0;
    // Whether the installation holds the chosen row.
    virtual bool hasWeldingProcessRow() = 0;
    // The chosen row; every field 0 when the installation holds none.
    virtual CraftParam obtainWeldingProcessParameterInformation() = 0;

    // --- the torch along the seam ----------------------------------------
    // The seam's start as taught, with the inverse of the feature it was
    // taught in.
    virtual PointPose seamStartPoint() const = 0;
    // Whether the torch reaches the seam's start with a linear move; the
    // segments of a seam with a row move only then.
    virtual bool reachesSeamLinearly() const = 0;
    // The linear move's settings (m/s, m/s², m), which a seam without a row
    // and the multi-layer beads move with.
    virtual double linearSpeed() const = 0;
    virtual double linearAcceleration() const = 0;
    virtual double linearBlend() const = 0;

    // --- the arc -----------------------------------------------------------
    // Whether the seam's strikes write arc (or laser) lines at all.
    virtual bool arcEnabledForSeam() = 0;
    // Why they do not, said of the weld start ("has its arc switched
    // off"); empty when they do.
    virtual std::string whyNoArc() = 0;
    // Whether each strike of the seam starts the detection thread.
    virtual bool startsDetectionThread() = 0;
    // Whether an arc struck under this weld start's root and installation
    // is watched at all (the multi-layer beads strike their own).
    virtual bool watchesArc() = 0;
    // The weld start's own strike, written again where the seam restarts.
    virtual void artsen350ActualScript(Writer writer) = 0;
    virtual void laserWeldActualScript(Writer writer) = 0;
    virtual void runThreadDetectionArcing(Writer writer, const std::string& name) = 0;
    // The same for a strike of another node's (a multi-layer bead): a run
    // that its missing arc ends names `strikingNode`.
    virtual void runThreadDetectionArcing(Writer writer, const std::string& name, const std::string& strikingNode) = 0;
    virtual void killThreadDetectionArcing(Writer writer, const std::string& name) = 0;

    // --- the seam's children -------------------------------------------------
    // A bind folder inserted under the weld start.
    virtual void insertFolderChildren(std::shared_ptr<tesk::velk_scope::ProgramNode> folder) = 0;
    // Position of the last numbered child with exactly that title; 0 when
    // there is none.
    virtual int getNodeInWeldStartTreeId(std::string title) = 0;
    // What the seam's nodes work out from the whole seam, kept while the
    // weld start writes its script.
    virtual ScriptPassMemo& scriptPassMemo() = 0;
};
