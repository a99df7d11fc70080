#pragma once

// Classes of program that still break a rule, each by the rule and the
// shape of tree (a tag of ProgramShape) that shows it, while its mend is
// under way. A program whose every broken rule is listed here is counted
// and reported, not failed; an entry that no program hits any more is
// reported too, so that the table only shrinks.

#include <optional>
#include <string>
#include <vector>

#include "program_generator.h"
#include "program_shape.h"
#include "strike_values.h"
#include "timeline_rules.h"

namespace generated_programs {

struct KnownFault
{
    const char* rule;
    const char* tag; // a ProgramShape tag the program must have
    std::optional<WelderForm> form; // the welder form it needs; empty for every form
    const char* detail; // text the violation's detail holds (the run's error); "" for any
    const char* what;

    bool covers(const Violation& violation, const ProgramShape& shape, WelderForm programForm) const
    {
        return violation.rule == rule && shape.tags.count(tag) > 0 && (!form || *form == programForm)
            && violation.detail.find(detail) != std::string::npos;
    }
};

inline const std::vector<KnownFault>& knownFaults()
{
    // None at present: every class the programs showed has been mended.
    static const std::vector<KnownFault> faults{};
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
