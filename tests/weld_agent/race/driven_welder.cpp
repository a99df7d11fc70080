/*
 * Reads weld_agent's text with two patterns, each of which must match the whole of it. The direct
 * driver's form is tried first; its optional tail goes through the same helper as a text that
 * names just a welder behind a controller. A tail the helper cannot read makes the whole text
 * unreadable.
 */
#include "driven_welder.h"

#include <algorithm>
#include <regex>

namespace race {

namespace {

std::optional<DrivenWelder::BehindTheSignals> behindTheSignals(const std::string& text)
{
    static const std::regex shape(
        R"(([^ ]+) at ([0-9.]+):([0-9]+) behind the controller at ([0-9.]+):([0-9]+) since selection ([0-9]+))");
    std::smatch m;
    if (!std::regex_match(text, m, shape))
        return std::nullopt;
    DrivenWelder::BehindTheSignals welder;
    welder.vendor = m[1];
    welder.welder = {m[2], std::stoi(m[3])};
    welder.host = {m[4], std::stoi(m[5])};
    welder.selection = static_cast<unsigned>(std::stoul(m[6]));
    return welder;
}

} // namespace

std::optional<DrivenWelder> DrivenWelder::parse(const std::string& text)
{
    DrivenWelder driven;
    if (text == "no welder")
        return driven;
    static const std::regex driver(
        R"(the direct driver's welder AOTAI at [0-9.]+:[0-9]+ since selection ([0-9]+)(, its readings from (.*))?)");
    std::smatch m;
    if (std::regex_match(text, m, driver)) {
        driven.driverSelection = static_cast<unsigned>(std::stoul(m[1]));
        if (m[2].matched && !(driven.signals = behindTheSignals(m[3])))
            return std::nullopt;
        return driven;
    }
    if (!(driven.signals = behindTheSignals(text)))
        return std::nullopt;
    return driven;
}

std::optional<unsigned> DrivenWelder::selectionsCounted() const
{
    if (!signals)
        return std::nullopt;
    // With the driver selected at 7 and its readings from a welder numbered 5 the count is 7; with
    // that welder alone it is 5.
    return std::max(signals->selection, driverSelection.value_or(0));
}

} // namespace race
