/*
 * Builds the log text from a map of signal codes: signals in the table come first, in its order
 * and under their short names, then the others under their own names in map order.
 */
#include "switch_off_text.h"

#include <utility>
#include <vector>

namespace weld_agent {

namespace {

const std::pair<const char*, const char*> kOutputNames[] = {
    {"STARTWELDING", "arc"},
    {"GASDETECTION", "gas"},
    {"INCHINGWIREFEEDING", "wire"},
    {"REVERSEDRAWINGANDWIREFEEDING", "retract"},
};

std::string outcome(int code)
{
    return code == 0 ? std::string("off") : std::to_string(code);
}

} // namespace

std::string switchOffText(const std::map<std::string, int>& codes)
{
    std::vector<std::string> parts;
    for (const auto& [signal, name] : kOutputNames) {
        const auto code = codes.find(signal);
        if (code != codes.end())
            parts.push_back(std::string(name) + " " + outcome(code->second));
    }
    // A signal the table lacks is still told, last: {"X": -3} gives "X -3".
    for (const auto& [signal, code] : codes) {
        bool named = false;
        for (const auto& output : kOutputNames)
            named = named || signal == output.first;
        if (!named)
            parts.push_back(signal + " " + outcome(code));
    }
    std::string text;
    // The separator goes in only once there is text, so an empty map gives an empty string.
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

} // namespace weld_agent
