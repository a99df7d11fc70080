#pragma once

// A stored value of a node's data model, and the same value stored as each
// other kind that holds it exactly ("1" and 1.0 for 1, 0 and "false" for a
// switch off), or values of other kinds that hold no value of a setting's
// kind (1.5 where a whole number belongs, "abc" where a number does): what
// a file edited by hand, or written by another program, may hold.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>
#include <velk_scope/memory_data_model.h>

#include "foundation/setting_kind.h"

namespace stored_value_variants {

using Value = tesk::velk_scope::MemoryDataModel::Value;
using Kind = tesk::velk_scope::SettingKind::Kind;

// The shortest text that reads back as the number itself.
inline std::string exactText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

inline bool wholeInt(double value)
{
    return std::trunc(value) == value && value >= -2147483648.0 && value <= 2147483647.0;
}

template <typename To, typename From, typename Convert>
std::vector<To> each(const std::vector<From>& values, Convert convert)
{
    std::vector<To> converted;
    for (const auto& value : values)
        converted.push_back(convert(value));
    return converted;
}

// The value stored as each other kind that holds it exactly; none for a
// text, which no other kind holds.
inline std::vector<Value> exactlyTheSame(const Value& stored)
{
    std::vector<Value> same;
    if (const bool* on = std::get_if<bool>(&stored)) {
        same = {int(*on), double(*on), std::string(*on ? "true" : "false"), std::string(*on ? "1" : "0")};
    } else if (const int* number = std::get_if<int>(&stored)) {
        same = {double(*number), std::to_string(*number)};
    } else if (const double* number = std::get_if<double>(&stored)) {
        same = {exactText(*number)};
        if (wholeInt(*number))
            same.push_back(int(*number));
    } else if (const auto* numbers = std::get_if<std::vector<double>>(&stored)) {
        same = {each<std::string>(*numbers, exactText)};
        if (std::all_of(numbers->begin(), numbers->end(), wholeInt))
            same.push_back(each<int>(*numbers, [](double value) { return int(value); }));
    } else if (const auto* numbers = std::get_if<std::vector<int>>(&stored)) {
        same = {each<double>(*numbers, [](int value) { return double(value); }),
            each<std::string>(*numbers, [](int value) { return std::to_string(value); })};
    } else if (const auto* switches = std::get_if<std::vector<bool>>(&stored)) {
        same = {each<int>(*switches, [](bool on) { return int(on); })};
    }
    return same;
}

// Values of other kinds that hold no value of the kind.
inline std::vector<Value> notOfTheKind(Kind kind)
{
    switch (kind) {
    case Kind::Switch:
        return {2, 0.5, std::string("yes"), std::string(), std::vector<bool>{true}};
    case Kind::WholeNumber:
        return {1.5, 2147483648.0, -2147483649.0, std::string("abc"), std::string("1.5"), std::string(" 1"),
            std::string("2147483648"), true};
    case Kind::Number:
        return {std::string("abc"), std::string("1,5"), std::string(), true, std::vector<double>{1}};
    case Kind::Text:
        return {5, 1.5, true, std::vector<std::string>{"a"}};
    case Kind::Switches:
        return {std::vector<int>{2}, std::vector<std::string>{"yes"}, true};
    case Kind::WholeNumbers:
        return {std::vector<double>{1.5}, std::vector<std::string>{"1", "x"}, 3};
    case Kind::Numbers:
        return {std::vector<std::string>{"0.1", "x"}, std::vector<bool>{true}, std::string("0.1")};
    case Kind::Texts:
        return {std::vector<double>{1}, std::string("a")};
    case Kind::Tcp:
    case Kind::Feature:
        return {};
    }
    return {};
}

// Values of the kind outside the rule's range (a text other than the words
// it takes; numbers below, at an excluded lowest, and above the range, and
// the -1, -3 and 65538 a hand may write): none for a rule without a range.
inline std::vector<Value> outsideTheRange(Kind kind, const tesk::velk_scope::KeyRule& rule)
{
    std::vector<Value> values;
    if (kind == Kind::Text && !rule.holds(std::string("abc")))
        values.push_back(std::string("abc"));
    if (kind != Kind::WholeNumber && kind != Kind::Number)
        return values;
    std::vector<double> outside{-1, -3, 65538};
    if (rule.lowest())
        outside.insert(outside.end(), {*rule.lowest() - 1, *rule.lowest()});
    if (rule.highest())
        outside.push_back(*rule.highest() + 1);
    for (const double value : outside) {
        if (rule.holds(value))
            continue;
        if (kind == Kind::Number)
            values.push_back(value);
        else if (wholeInt(value))
            values.push_back(int(value));
    }
    return values;
}

// What the key holds, as the saved file holds it; none for a key that
// holds nothing (or a handle).
inline std::optional<Value> storedValue(const tesk::velk_scope::MemoryDataModel& model, const std::string& key)
{
    const nlohmann::json stored = model.toJson();
    if (!stored.contains(key))
        return std::nullopt;
    const std::string type = stored[key]["type"];
    const nlohmann::json& value = stored[key]["value"];
    if (type == "bool")
        return value.get<bool>();
    if (type == "int")
        return value.get<int>();
    if (type == "double")
        return value.get<double>();
    if (type == "string")
        return value.get<std::string>();
    if (type == "double_list")
        return value.get<std::vector<double>>();
    if (type == "bool_list")
        return value.get<std::vector<bool>>();
    if (type == "int_list")
        return value.get<std::vector<int>>();
    if (type == "string_list")
        return value.get<std::vector<std::string>>();
    return std::nullopt;
}

// The value as a saved file holds it: {"type": "string", "value": "1"}.
inline std::string describe(const Value& value)
{
    auto model = std::make_shared<tesk::velk_scope::MemoryDataModel>();
    model->restore("key", value);
    return model->toJson()["key"].dump();
}

} // namespace stored_value_variants
