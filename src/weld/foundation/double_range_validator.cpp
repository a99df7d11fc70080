/*
 * Checks typed text against a numeric range that may change between checks. Both methods refresh
 * the bounds first, then parse the text through EntryNumber.
 */
#include "foundation/double_range_validator.h"

#include <QCoreApplication>
#include <QString>
#include <cmath>

#include "foundation/entry_number.h"

namespace tesk::velk_scope {

DoubleRangeValidator::DoubleRangeValidator(std::function<Bounds()> boundsFunction)
    : m_bounds(std::move(boundsFunction))
{ }

bool DoubleRangeValidator::isValid(std::string text)
{
    m_bounds.refresh();
    const auto value = EntryNumber::real(text);
    // Both ends are included: with bounds 0.5 and 10, "10" passes and "10.1" does not.
    return value && *value >= m_bounds.minimum() && *value <= m_bounds.maximum();
}

std::string DoubleRangeValidator::getMessage(std::string text)
{
    m_bounds.refresh();
    const auto value = EntryNumber::real(text);
    if (!value)
        return EntryNumber::realRefusal(text);
    // Not-a-number fails every comparison: refused, but without the range.
    if (std::isnan(*value) || (*value >= m_bounds.minimum() && *value <= m_bounds.maximum()))
        return {};
    // Fifteen significant digits show a bound of 0.1 as "0.1", without binary rounding digits.
    return QCoreApplication::translate("QObject", "Error: The value is between %1 and %2.")
        .arg(QString::number(m_bounds.minimum(), 'g', 15), QString::number(m_bounds.maximum(), 'g', 15))
        .toStdString();
}

} // namespace tesk::velk_scope
