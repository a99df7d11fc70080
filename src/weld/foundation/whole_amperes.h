#pragma once

#include <string>
#include <vector>

#include <velk_scope/data_model.h>

// Welding currents are set in whole amperes: the device service refuses a
// fraction (100.5 A) and a run would stop at that line. A stored node or
// installation holding one is refused when it is loaded.
class WholeAmperes
{
public:
    WholeAmperes() = delete;

    static bool isWhole(double amperes);

    // Names the first of the keys whose stored current has a fraction, with
    // the value; empty when every one is whole (or not stored).
    static std::string problem(const tesk::velk_scope::DataModel& model, const std::vector<std::string>& keys);

    // The same for one value read from elsewhere (a process row), named by `what`.
    static std::string problem(const std::string& what, double amperes);

    // What is wrong with a fractional current, after the name of what holds
    // it: "holds the welding current 180.5 A: currents are ...".
    static std::string refusal(double amperes, const std::string& quantity = "welding current");
};
