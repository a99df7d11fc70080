/*
 * Converts between stored SI values and the numbers a screen shows, and supplies their unit
 * labels. Joint quantities depend only on the degree conversion, while tool quantities and lengths
 * follow the unit type given at construction.
 */
#include "program_common/move_field_units.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kInch = 25.4;
} // namespace

MoveFieldUnits::MoveFieldUnits(int unitType)
    : m_unitType(unitType)
{ }

bool MoveFieldUnits::isAngular(Quantity quantity)
{
    return quantity == Quantity::JointSpeed || quantity == Quantity::JointAcceleration;
}

double MoveFieldUnits::toShown(Quantity quantity, double stored) const
{
    if (isAngular(quantity))
        return stored * 180 / kPi;
    // A stored 0.0254 shows as 1 in inches and as 25.4 in millimetres.
    return isInch() ? stored * 1000 / kInch : stored * 1000;
}

double MoveFieldUnits::toStored(Quantity quantity, double shown) const
{
    // A shown 180 is stored as pi, whatever the unit type.
    if (isAngular(quantity))
        return shown / 180 * kPi;
    if (m_unitType == 0)
        return shown / 1000;
    // 2 inches become 50.8 / 1000 = 0.0508.
    if (m_unitType == 1)
        return shown * kInch / 1000;
    return 0;
}

QString MoveFieldUnits::unitLabel(Quantity quantity) const
{
    switch (quantity) {
    case Quantity::JointSpeed:
        return QStringLiteral("°/s");
    case Quantity::JointAcceleration:
        return QStringLiteral("°/s²");
    case Quantity::ToolSpeed:
        return isInch() ? QStringLiteral("in/s") : QStringLiteral("mm/s");
    case Quantity::ToolAcceleration:
        return isInch() ? QStringLiteral("in/s²") : QStringLiteral("mm/s²");
    case Quantity::Length:
        return isInch() ? QStringLiteral("in") : QStringLiteral("mm");
    }
    return QString();
}

QString MoveFieldUnits::format(double shown)
{
    // 1234.5678 gives "1234.57", while 1234567 turns to exponent form, "1.23457e+06".
    return QString::number(shown, 'g', 6);
}
