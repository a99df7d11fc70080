#include "foundation/double_range_validator.h"

#include <cstdlib>
#include <tuple>

#include <QCoreApplication>
#include <QString>

namespace tesk::velk_scope {

DoubleRangeValidator::DoubleRangeValidator(std::function<Bounds()> boundsFunction)
    : m_boundsFunction(std::move(boundsFunction))
{ }

void DoubleRangeValidator::refreshBounds()
{
    if (m_boundsFunction)
        std::tie(m_minimum, m_maximum) = m_boundsFunction();
    if (m_minimum > m_maximum)
        std::swap(m_minimum, m_maximum);
}

bool DoubleRangeValidator::isValid(std::string text)
{
    refreshBounds();
    const double value = std::strtod(text.c_str(), nullptr);
    return value >= m_minimum && value <= m_maximum;
}

std::string DoubleRangeValidator::getMessage(std::string text)
{
    refreshBounds();
    const double value = std::strtod(text.c_str(), nullptr);
    if (!(value < m_minimum || value > m_maximum))
        return {};
    return QCoreApplication::translate("QObject", "Error: The value is between %1 and %2.")
        .arg(QString::number(m_minimum, 'g', 15), QString::number(m_maximum, 'g', 15))
        .toStdString();
}

} // namespace tesk::velk_scope
