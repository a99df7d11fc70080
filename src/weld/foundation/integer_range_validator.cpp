/*
 * Checks a typed whole number against bounds fetched anew at each check, and words the refusal.
 * getMessage runs isValid first, which refreshes the bounds, so the ones it prints are those the
 * text was just judged by.
 */
#include "foundation/integer_range_validator.h"

#include <QCoreApplication>
#include <QString>

#include "foundation/entry_number.h"

namespace tesk::velk_scope {

namespace {

// Lengths of "2147483647" and "-2147483648".
constexpr std::size_t kMaxPositiveLength = 10;
constexpr std::size_t kMaxNegativeLength = 11;

} // namespace

IntegerRangeValidator::IntegerRangeValidator(std::function<Bounds()> boundsFunction)
    : m_bounds(std::move(boundsFunction))
{ }

bool IntegerRangeValidator::isValid(std::string text)
{
    m_bounds.refresh();
    const std::size_t limit = (!text.empty() && text.front() == '-') ? kMaxNegativeLength : kMaxPositiveLength;
    if (text.size() > limit)
        return false;
    // At most 11 characters, so the value always fits in 64 bits. An entry
    // without a number would be stored as 0.
    const auto value = EntryNumber::whole(text);
    // "9999999999" has 10 characters and passes the length check though it is beyond 32 bits.
    // Comparing in 64 bits lets the maximum refuse it; narrowed first, it could wrap to a value
    // within the bounds.
    return value && static_cast<long long>(m_bounds.minimum()) <= *value
        && *value <= static_cast<long long>(m_bounds.maximum());
}

std::string IntegerRangeValidator::getMessage(std::string text)
{
    if (isValid(text))
        return {};
    const std::string notWhole = EntryNumber::wholeRefusal(text);
    if (!notWhole.empty())
        return notWhole;
    return QCoreApplication::translate("QObject", "Error: The value is between %1 and %2.")
        .arg(m_bounds.minimum())
        .arg(m_bounds.maximum())
        .toStdString();
}

} // namespace tesk::velk_scope
