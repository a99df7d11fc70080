// Units of the move fields: what a screen shows for a stored SI value and
// what an entry stores, in millimetres, inches and for an unknown unit type.

#include <gtest/gtest.h>

#include "program_common/move_field_units.h"

namespace {

using Quantity = MoveFieldUnits::Quantity;

struct UnitCase
{
    int unitType;
    Quantity quantity;
    double stored;
    double shown;
    const char* label;
};

class MoveFieldUnitsTest : public ::testing::TestWithParam<UnitCase>
{ };

TEST_P(MoveFieldUnitsTest, ShowsAndStoresBothWays)
{
    const UnitCase& c = GetParam();
    const MoveFieldUnits units(c.unitType);
    EXPECT_NEAR(units.toShown(c.quantity, c.stored), c.shown, 1e-9);
    EXPECT_NEAR(units.toStored(c.quantity, c.shown), c.stored, 1e-12);
    EXPECT_EQ(units.unitLabel(c.quantity).toStdString(), c.label);
}

INSTANTIATE_TEST_SUITE_P(Quantities, MoveFieldUnitsTest,
    ::testing::Values(UnitCase{0, Quantity::ToolSpeed, 0.25, 250, "mm/s"},
        UnitCase{1, Quantity::ToolSpeed, 0.254, 10, "in/s"},
        UnitCase{0, Quantity::ToolAcceleration, 1.2, 1200, "mm/s²"},
        UnitCase{1, Quantity::ToolAcceleration, 0.254, 10, "in/s²"},
        UnitCase{0, Quantity::JointSpeed, 1.0471975511965976, 60, "°/s"},
        UnitCase{1, Quantity::JointAcceleration, 1.3962634015954636, 80, "°/s²"},
        UnitCase{0, Quantity::Length, 0.005, 5, "mm"}, UnitCase{1, Quantity::Length, 0.0254, 1, "in"}));

// A unit the screens do not know shows millimetres but never stores a
// guessed length; joint values do not depend on it.
TEST(MoveFieldUnitsUnknownType, StoresNoLengthButKeepsDegrees)
{
    const MoveFieldUnits units(7);
    EXPECT_EQ(units.toStored(Quantity::ToolSpeed, 250), 0);
    EXPECT_EQ(units.toStored(Quantity::Length, 5), 0);
    EXPECT_NEAR(units.toStored(Quantity::JointSpeed, 180), 3.141592653589793, 1e-15);
    EXPECT_EQ(units.toShown(Quantity::ToolSpeed, 0.25), 250);
    EXPECT_EQ(units.unitLabel(Quantity::ToolSpeed), "mm/s");
}

TEST(MoveFieldUnitsFormat, SixSignificantDigits)
{
    EXPECT_EQ(MoveFieldUnits::format(1000.0 / 25.4 * 2), "78.7402");
    EXPECT_EQ(MoveFieldUnits::format(60.000000000001), "60");
    EXPECT_EQ(MoveFieldUnits::format(0.5), "0.5");
}

} // namespace
