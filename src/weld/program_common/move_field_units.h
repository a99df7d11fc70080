#pragma once

#include <QString>

// Conversion between the SI values a node stores (m, m/s, m/s², rad/s, rad/s²)
// and what its screen shows: millimetres or inches by the host's unit
// setting, degrees for joint values.
class MoveFieldUnits
{
public:
    enum class Quantity { ToolSpeed, ToolAcceleration, JointSpeed, JointAcceleration, Length };

    // The host's unit type: 0 millimetres, 1 inches. Any other value shows
    // millimetres but stores 0 for every entered length, speed or acceleration.
    explicit MoveFieldUnits(int unitType);

    bool isInch() const { return m_unitType == 1; }

    double toShown(Quantity quantity, double stored) const;
    double toStored(Quantity quantity, double shown) const;

    // "mm/s", "in/s", "°/s" and so on.
    QString unitLabel(Quantity quantity) const;

    // Shown numbers carry up to six significant digits.
    static QString format(double shown);

    // The speed or acceleration quantity of a tool (linear) or a joint move.
    static Quantity speedOf(bool linear) { return linear ? Quantity::ToolSpeed : Quantity::JointSpeed; }
    static Quantity accelerationOf(bool linear)
    {
        return linear ? Quantity::ToolAcceleration : Quantity::JointAcceleration;
    }

private:
    static bool isAngular(Quantity quantity);

    int m_unitType;
};
