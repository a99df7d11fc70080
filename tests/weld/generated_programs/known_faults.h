#pragma once

// Classes of program that still break a rule, each by the rule and the
// shape of tree (a tag of ProgramShape) that shows it, while its mend is
// under way. A program whose every broken rule is listed here is counted
// and reported, not failed; an entry that no program hits any more is
// reported too, so that the table only shrinks.

#include "program_generator.h"
#include "program_shape.h"
#include "timeline_rules.h"

#include <optional>
#include <string>
#include <vector>

namespace generated_programs {

struct KnownFault
{
    const char* rule;
    const char* tag; // a ProgramShape tag the program must have; "" for any program
    std::optional<WelderForm> form; // the welder form it needs; empty for every form
    const char* what;

    bool covers(const Violation& violation, const ProgramShape& shape, WelderForm programForm) const
    {
        return violation.rule == rule && (*tag == '\0' || shape.tags.count(tag) > 0) && (!form || *form == programForm);
    }
};

inline const std::vector<KnownFault>& knownFaults()
{
    using R = TimelineRules;
    const auto io = std::optional<WelderForm>(WelderForm::Io);
    const auto laser = std::optional<WelderForm>(WelderForm::Laser);
    const auto device = std::optional<WelderForm>(WelderForm::Device);
    const auto directDriver = std::optional<WelderForm>(WelderForm::DirectDriver);
    const std::optional<WelderForm> any;
    static const std::vector<KnownFault> faults{
        // The arc outlives its seam.
        {R::kStrikes, "weld start without a segment", any, "a weld start with nothing to weld strikes"},
        {R::kNoTravelWithArc, "weld start without a segment", any, "a weld start with nothing to weld strikes"},
        {R::kWelderOff, "weld start without a segment", any, "a weld start with nothing to weld strikes"},
        {R::kRunEnds, "weld start without a segment", io, "a weld start with nothing to weld strikes"},
        {R::kStrikes, "bind pair at the end", any, "the last bind point strikes again with nothing after it"},
        {R::kNoTravelWithArc, "bind pair at the end", any, "the last bind point strikes again with nothing after it"},
        {R::kWelderOff, "bind pair at the end", any, "the last bind point strikes again with nothing after it"},
        {R::kRunEnds, "bind pair at the end", io, "the last bind point strikes again with nothing after it"},
        {R::kNoTravelWithArc, "spot in a seam", any, "the robot travels to a spot in a seam with the arc on"},
        {R::kStrikes, "spot in a seam", any, "the robot travels to a spot in a seam with the arc on"},
        {R::kStrikes, "bind folder of one point", any, "a lone bind point ends the arc and nothing strikes again"},
        {R::kStrikes, "bind pair without a segment before it", any,
            "a weld start strikes with nothing to weld before its bind pair"},
        {R::kNoTravelWithArc, "weave of frequency 0", any, "a weave of frequency 0 writes no move and no arc end"},
        {R::kWelderOff, "weave of frequency 0", any, "a weave of frequency 0 writes no move and no arc end"},
        {R::kStrikes, "weave of frequency 0", any, "a weave of frequency 0 writes no move and no arc end"},
        // The arc-detection thread.
        {R::kNoRestrike, "arc detection", any, "the detection thread judges the strike in its first cycle"},
        {R::kNoRestrike, "multi-layer", any, "the detection thread of a bead judges the strike in its first cycle"},
        {R::kRunEnds, "arc detection", any, "the detection thread judges the strike in its first cycle and aborts"},
        {R::kWelderOff, "arc detection", any, "aborted by the detection thread during the gas post-flow"},
        {R::kRunEnds, "multi-layer", any, "a bead kills the detection thread only after the post-flow"},
        {R::kWelderOff, "multi-layer", any, "aborted by a bead's detection thread during the gas post-flow"},
        // Values the screens accept.
        {R::kRunEnds, "decimal voltage", device, "weld_agent refuses a voltage with a fraction (a spot's 1.4 V)"},
        {R::kRunEnds, "decimal voltage", directDriver, "weld_agent refuses a voltage with a fraction"},
        {R::kRunEnds, "process row speed 0", any, "the process table takes speed 0; the run dies mid-seam"},
        {R::kWelderOff, "process row speed 0", any, "the process table takes speed 0; the run dies with the arc on"},
        // Multi-layer passes.
        {R::kStrikes, "multi-layer", laser, "beads move without the laser"},
        {R::kStrikes, "beads without a seam", any, "a pass strikes its beads with no seam to follow"},
    };
    return faults;
}

// The entry that covers a violation, or nullptr.
inline const KnownFault* knownFaultOf(const Violation& violation, const ProgramShape& shape, WelderForm form)
{
    for (const auto& fault : knownFaults())
        if (fault.covers(violation, shape, form))
            return &fault;
    return nullptr;
}

} // namespace generated_programs
