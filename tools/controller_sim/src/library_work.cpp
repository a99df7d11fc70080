#include "library_work.h"

#include <algorithm>
#include <cmath>

namespace controller_sim {

namespace {

constexpr double kPlainBytesPerStep = 64.0;
constexpr double kSortBytesPerStep = 16.0;
constexpr double kStepsPerComparison = 16.0;
// Taken twice as high as measured: a replacement looks for its escapes,
// adds the text before the match, and copies the replacement through the
// result buffer.
constexpr double kStepsPerReplacement = 8.0;
constexpr double kStepsPerReplacementCharacter = 2.0;

// Where a pattern item ends: a single character class ("x", ".", "%a",
// "[set]") starting at `i`.
std::size_t classEnd(std::string_view pattern, std::size_t i)
{
    if (pattern[i] == '%')
        return std::min(pattern.size(), i + 2);
    if (pattern[i] != '[')
        return i + 1;
    ++i;
    if (i < pattern.size() && pattern[i] == '^')
        ++i;
    do {
        if (i >= pattern.size())
            return pattern.size();
        if (pattern[i] == '%')
            ++i;
        ++i;
    } while (i < pattern.size() && pattern[i] != ']');
    return std::min(pattern.size(), i + 1);
}

} // namespace

// The matcher backtracks. From one place in the text, the work on the rest
// of the pattern p, W(p), is bounded so: an item that matches one
// character costs its own length (a bracket class is scanned whole for each
// character it is tried on), so W(x p) <= |x| + W(p); a repetition ("*",
// "+", "-") counts the run it may take and then tries the rest after each
// length, W(x* p) <= (n + 1)(|x| + W(p)); "?" tries the rest twice; a
// balance ("%b") or back-reference scans up to n characters, taken as a
// repetition. By induction W <= (n + 2)^r * 2^q * (L + 1), r repetitions,
// q question marks, L the pattern's length. An unanchored pattern is tried
// from every place (gmatch and gsub go on from where the last match ended,
// so no place is tried more than twice): one more factor n + 2.
double LibraryWork::log10PatternSteps(std::string_view pattern, std::size_t length, bool caretAnchors)
{
    const double n = std::log10(static_cast<double>(length) + 2.0);
    std::size_t i = 0;
    bool anchored = false;
    if (caretAnchors && !pattern.empty() && pattern[0] == '^') {
        anchored = true;
        i = 1;
    }
    double repetitions = 0.0;
    double doublings = 0.0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < pattern.size()) {
            const char what = pattern[i + 1];
            if (what == 'b') {
                repetitions += 1.0;
                i += 4;
                continue;
            }
            if (what == 'f') {
                i = i + 2 < pattern.size() ? classEnd(pattern, i + 2) : pattern.size();
                continue;
            }
            if (what >= '0' && what <= '9') {
                repetitions += 1.0;
                i += 2;
                continue;
            }
        }
        i = classEnd(pattern, i);
        if (i < pattern.size()) {
            const char quantifier = pattern[i];
            if (quantifier == '*' || quantifier == '+' || quantifier == '-') {
                repetitions += 1.0;
                ++i;
            } else if (quantifier == '?') {
                doublings += 1.0;
                ++i;
            }
        }
    }
    const double starts = anchored ? 0.0 : n;
    return starts + repetitions * n + doublings * std::log10(2.0)
        + std::log10(static_cast<double>(pattern.size()) + 1.0);
}

// At each place the first character matches, the rest is compared.
double LibraryWork::log10PlainSearchSteps(std::size_t length, std::size_t patternLength)
{
    return std::log10(static_cast<double>(length) + 1.0) + std::log10(static_cast<double>(patternLength) + 1.0)
        - std::log10(kPlainBytesPerStep);
}

// Lua's quicksort makes about n log2 n comparisons (it picks its pivots at
// random when the parts come out uneven); two texts compare over up to the
// shorter one's length.
double LibraryWork::log10SortSteps(std::size_t count, std::size_t longest)
{
    const double n = static_cast<double>(count);
    const double comparisons = n * (std::log2(n + 1.0) + 1.0);
    const double perComparison = kStepsPerComparison + static_cast<double>(longest) / kSortBytesPerStep;
    return std::log10(comparisons + 1.0) + std::log10(perComparison);
}

double LibraryWork::log10ReplacementSteps(std::size_t length, std::size_t replacementLength)
{
    const double perReplacement
        = kStepsPerReplacement + kStepsPerReplacementCharacter * static_cast<double>(replacementLength);
    return std::log10(static_cast<double>(length) + 1.0) + std::log10(perReplacement);
}

double LibraryWork::log10Sum(double a, double b)
{
    const double larger = std::max(a, b);
    return larger + std::log10(1.0 + std::pow(10.0, std::min(a, b) - larger));
}

bool LibraryWork::tooMuch(double log10Steps)
{
    return log10Steps > std::log10(kMaxSteps);
}

} // namespace controller_sim
