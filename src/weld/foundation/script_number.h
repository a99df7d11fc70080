#pragma once

#include <string>
#include <vector>

class QString;

// Numbers as the robot script writes them, character for character what
// QString::number(value, 'g', digits) gives, appended straight to the line
// being built: a woven seam writes thousands of poses, and a string per value
// cost more than the arithmetic behind them.
class ScriptNumber
{
public:
    // Speeds, times, set-points and every other value a line carries: six
    // significant digits. Poses carry more (ScriptPoseText).
    static constexpr int kValueDigits = 6;

    ScriptNumber() = delete;

    // digits: significant digits, 1 to 17.
    static void append(std::string& text, double value, int digits);
    static std::string text(double value, int digits = kValueDigits);
    // The same text, for lines built with QString::arg.
    static QString qText(double value, int digits = kValueDigits);
    // The fewest digits that read back as the same double, for values a
    // record holds exactly as entered.
    static std::string shortestText(double value);
    // "{a,b,...}", every value with the given significant digits.
    static void appendList(std::string& text, const std::vector<double>& values, int digits);
    // "a,b,...", the list without its braces, as a call's arguments.
    static void appendJoined(std::string& text, const std::vector<double>& values, int digits);
    static QString qJoined(const std::vector<double>& values, int digits);
};
