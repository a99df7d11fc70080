/*
 * Builds the rules for stored values, tests values against them and words the accepted range for a
 * person. A rule has numeric bounds, an accepting function or neither: holds looks only at the
 * bounds for a number and only at the function for a text. The factories fill these in, while
 * unscripted, heldWhileTaught and joined return changed copies and leave the rule they are called
 * on as it was.
 */
#include "foundation/key_rule.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace tesk::velk_scope {

namespace {

std::string number(double value)
{
    // Fifteen significant digits print 0.1 as "0.1"; seventeen would show its binary rounding.
    return QString::number(value, 'g', 15).toStdString();
}

} // namespace

KeyRule KeyRule::between(double lowest, double highest)
{
    KeyRule rule;
    rule.m_lowest = lowest;
    rule.m_highest = highest;
    return rule;
}

KeyRule KeyRule::atLeast(double lowest)
{
    KeyRule rule;
    rule.m_lowest = lowest;
    return rule;
}

KeyRule KeyRule::above(double lowest)
{
    KeyRule rule = atLeast(lowest);
    rule.m_lowestIncluded = false;
    return rule;
}

KeyRule KeyRule::nodeNumber()
{
    return between(0, 32767);
}

KeyRule KeyRule::oneOf(std::vector<std::string> texts)
{
    // The description must be complete before the lambda takes the texts by move. Three texts a, b
    // and c give "a", "b" or "c", each in its quotes.
    std::string described;
    for (std::size_t i = 0; i < texts.size(); ++i)
        described += (i == 0 ? "" : i + 1 == texts.size() ? " or " : ", ") + ("\"" + texts[i] + "\"");
    return text([texts = std::move(texts)](
                    const std::string& stored) { return std::find(texts.begin(), texts.end(), stored) != texts.end(); },
        described);
}

KeyRule KeyRule::text(std::function<bool(const std::string&)> accepts, std::string described)
{
    KeyRule rule;
    rule.m_accepts = std::move(accepts);
    rule.m_texts = std::move(described);
    return rule;
}

KeyRule KeyRule::setPoint()
{
    KeyRule rule;
    rule.m_texts = "what the welder in use takes, judged where it strikes with it";
    return rule;
}

KeyRule KeyRule::unscripted() const
{
    KeyRule rule = *this;
    rule.m_scripted = false;
    return rule;
}

KeyRule KeyRule::heldWhileTaught(std::string taughtFlag) const
{
    KeyRule rule = *this;
    rule.m_heldWhile = std::move(taughtFlag);
    return rule;
}

KeyRule KeyRule::joined(const KeyRule& other) const
{
    // Ranges are not intersected: between(0, 10) joined with between(5, 20) stays 0 to 10.
    KeyRule rule = hasRange() ? *this : other;
    rule.m_scripted = m_scripted || other.m_scripted;
    rule.m_heldWhile = m_heldWhile.empty() ? other.m_heldWhile : m_heldWhile;
    return rule;
}

bool KeyRule::holds(const std::string& text) const
{
    return !m_accepts || m_accepts(text);
}

bool KeyRule::holds(double value) const
{
    if (!m_lowest && !m_highest)
        return true;
    // Comparisons with NaN are false, so without this test it would pass both bounds below.
    if (!std::isfinite(value))
        return false;
    // above(0) refuses 0, since 0 <= 0 holds; atLeast(0) takes it, since 0 < 0 does not.
    if (m_lowest && (m_lowestIncluded ? value < *m_lowest : value <= *m_lowest))
        return false;
    return !(m_highest && value > *m_highest);
}

std::string KeyRule::range() const
{
    if (m_heldWhile.empty())
        return values();
    return values() + ", held while key '" + m_heldWhile + "' marks the point taught";
}

std::string KeyRule::values() const
{
    if (m_accepts)
        return m_texts;
    if (m_lowest && m_highest)
        return number(*m_lowest) + " to " + number(*m_highest);
    if (m_lowest)
        return m_lowestIncluded ? number(*m_lowest) + " or above" : "above " + number(*m_lowest);
    if (m_highest)
        return number(*m_highest) + " or below";
    // A setPoint rule ends here: it has a text but neither bounds nor a function.
    return m_texts.empty() ? "any" : m_texts;
}

} // namespace tesk::velk_scope
