#include "foundation/string_length_validator.h"

#include <tuple>

#include <QCoreApplication>
#include <QString>

namespace tesk::velk_scope {

StringLengthValidator::StringLengthValidator(std::function<Bounds()> boundsFunction)
    : m_boundsFunction(std::move(boundsFunction))
{ }

void StringLengthValidator::refreshBounds()
{
    if (m_boundsFunction)
        std::tie(m_minimum, m_maximum) = m_boundsFunction();
    if (m_minimum > m_maximum)
        std::swap(m_minimum, m_maximum);
}

bool StringLengthValidator::isValid(std::string text)
{
    refreshBounds();
    const std::uint64_t length = text.size();
    return m_minimum <= length && length <= m_maximum;
}

std::string StringLengthValidator::getMessage(std::string text)
{
    if (isValid(std::move(text)))
        return {};
    return QCoreApplication::translate("QObject", "Error: The value is between %1 and %2 in length.")
        .arg(m_minimum)
        .arg(m_maximum)
        .toStdString();
}

} // namespace tesk::velk_scope
