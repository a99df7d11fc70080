/*
 * Measures a text's byte count against limits fetched again at each check, and words the refusal
 * with those limits.
 */
#include "foundation/string_length_validator.h"

#include <QCoreApplication>
#include <QString>

namespace tesk::velk_scope {

StringLengthValidator::StringLengthValidator(std::function<Bounds()> boundsFunction)
    : m_bounds(std::move(boundsFunction))
{ }

bool StringLengthValidator::isValid(std::string text)
{
    m_bounds.refresh();
    const std::uint64_t length = text.size();
    return m_bounds.minimum() <= length && length <= m_bounds.maximum();
}

std::string StringLengthValidator::getMessage(std::string text)
{
    // The check has just refreshed the bounds, so the message quotes the limits this text was
    // measured against.
    if (isValid(std::move(text)))
        return {};
    return QCoreApplication::translate("QObject", "Error: The value is between %1 and %2 in length.")
        .arg(m_bounds.minimum())
        .arg(m_bounds.maximum())
        .toStdString();
}

} // namespace tesk::velk_scope
