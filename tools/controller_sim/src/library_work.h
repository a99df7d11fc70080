#pragma once

#include <cstddef>
#include <string_view>

namespace controller_sim {

// Upper bounds of the work some calls of Lua's string and table libraries
// do in C, where the count hook never looks, as the log10 of steps of a
// few nanoseconds at most. The sandbox refuses a call whose bound is past
// kMaxSteps (about a second) before it starts: a stop or a pause is taken
// at the instruction after the call.
//
// Measured costs of one step's worth of work: a backtracking step of the
// matcher or one character of a bracket class, 1 to 4.4 ns; 64 bytes of a
// plain search (memcmp) or 16 bytes of a text comparison (strcoll), at
// most 1.3 ns; one comparison of table.sort with its table accesses, 35 ns
// or 16 steps; one replacement of string.gsub, 4 steps and 1.5 more for
// each character of a replacement text.
class LibraryWork
{
public:
    static constexpr double kMaxSteps = 2.5e8;

    // A match of `pattern` on a text of `length` characters (string.find,
    // match, gmatch, gsub). `caretAnchors` is false for gmatch, which takes
    // a leading "^" as a character.
    static double log10PatternSteps(std::string_view pattern, std::size_t length, bool caretAnchors);
    // The replacements of string.gsub on a text of `length` characters (a
    // match at every place at most), each by a text of `replacementLength`
    // characters (0 for a table or a function, whose calls the hook sees).
    static double log10ReplacementSteps(std::size_t length, std::size_t replacementLength);
    // The log10 of the sum of two bounds given as log10.
    static double log10Sum(double a, double b);
    // A plain search (string.find with `plain`, or a pattern without special
    // characters) for a text of `patternLength` in one of `length`.
    static double log10PlainSearchSteps(std::size_t length, std::size_t patternLength);
    // table.sort without a comparator of `count` elements, the longest of
    // them a text of `longest` bytes (0 when none is a text).
    static double log10SortSteps(std::size_t count, std::size_t longest);

    static bool tooMuch(double log10Steps);
};

} // namespace controller_sim
