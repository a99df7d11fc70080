#pragma once

// The welder weld_agent names as the one that carries its commands out
// (getDrivenWelder), read back from its text: the direct driver's welder,
// the one behind a controller's signals, or both (the driver switching,
// the signals read), each with the selection since which it is driven as
// it is.

#include <optional>
#include <string>

#include "race_plan.h"

namespace race {

struct DrivenWelder
{
    struct BehindTheSignals
    {
        std::string vendor;
        Address welder;
        Address host;
        unsigned selection = 0;
    };
    // "no welder" leaves both empty.
    std::optional<unsigned> driverSelection;
    std::optional<BehindTheSignals> signals;

    // Nothing for a text of no such shape.
    static std::optional<DrivenWelder> parse(const std::string& text);

    bool none() const { return !driverSelection && !signals; }
    // The switching outputs go to the direct driver while it is selected.
    bool switchesByTheDriver() const { return driverSelection.has_value(); }
    // The selections weld_agent has counted, where the text tells them: every
    // selection renumbers the welder behind the signals but "AOTAI" again,
    // which renumbers the direct driver's, so the larger of the two named is
    // the count whenever the welder behind the signals is named.
    std::optional<unsigned> selectionsCounted() const;
};

} // namespace race
