#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <velk_scope/data_model.h>

#include "foundation/key_rule.h"

namespace tesk::velk_scope {

// The kind of value a setting reads its key as, and what a key holds that a
// setting of that kind cannot read by the one rule of stored values
// (readStored in attribute.h), said for a person: a refusal then names what
// to change rather than reading a default in its place.
class SettingKind
{
public:
    // A TCP and a feature the host finds by name itself: what a key of
    // theirs holds is the node's own matter.
    enum class Kind { Switch, WholeNumber, Number, Text, Switches, WholeNumbers, Numbers, Texts, Tcp, Feature };

    // The kind of a setting of type T (a short is a whole number).
    template <typename T>
    static std::optional<Kind> of()
    {
        if constexpr (std::is_same_v<T, bool>)
            return Kind::Switch;
        else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, short>)
            return Kind::WholeNumber;
        else if constexpr (std::is_same_v<T, double>)
            return Kind::Number;
        else if constexpr (std::is_same_v<T, std::string>)
            return Kind::Text;
        else if constexpr (std::is_same_v<T, std::vector<bool>>)
            return Kind::Switches;
        else if constexpr (std::is_same_v<T, std::vector<int>>)
            return Kind::WholeNumbers;
        else if constexpr (std::is_same_v<T, std::vector<double>>)
            return Kind::Numbers;
        else if constexpr (std::is_same_v<T, std::vector<std::string>>)
            return Kind::Texts;
        else if constexpr (std::is_same_v<T, std::shared_ptr<TCP>>)
            return Kind::Tcp;
        else if constexpr (std::is_same_v<T, std::shared_ptr<Feature>>)
            return Kind::Feature;
        else
            return std::nullopt;
    }

    // "a whole number", "a list of texts".
    static const char* name(Kind kind);

    // Empty when the key holds nothing, a value of the kind, or a value of
    // another kind that is exactly one of it; else what it holds and what it
    // is not ("the number 1.5, not a whole number", "the text \"abc\", not a
    // number"). A whole number beyond what an int holds is said to be too
    // large (or too small) for `what` ("a row id"): that is what to change.
    static std::string unreadable(
        const DataModel& model, const std::string& key, Kind kind, const std::string& what = "this key");

    // Empty when the key holds a value of the kind inside the rule's range
    // (or nothing, or a value of another kind); else what it holds and the
    // range ("the number -1, outside its range: above 0").
    static std::string outside(const DataModel& model, const std::string& key, Kind kind, const KeyRule& rule);

    // What the key holds, for a person: "the number 1.5", "the text \"abc\"",
    // "a list of numbers", "the feature 'Plane_1'".
    static std::string held(const DataModel& model, const std::string& key);
};

} // namespace tesk::velk_scope
