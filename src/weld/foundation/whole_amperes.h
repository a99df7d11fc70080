#pragma once

#include <string>

// Welding currents are set in whole amperes where weld_agent takes them: it
// refuses a fraction (100.5 A), and a run would stop at that line.
class WholeAmperes
{
public:
    WholeAmperes() = delete;

    static bool isWhole(double amperes);

    // What is wrong with a fractional current, after the name of what holds
    // it: "holds the welding current 180.5 A: currents are ...".
    static std::string refusal(double amperes, const std::string& quantity = "welding current");
};
