/*
 * Checks that the concrete factory hands out the right weave calculator for each of the four
 * kinds, and that the limit speed range is zero for the speeds tried. One parameterised test runs
 * over a table in which each row holds the creating call, the expected name and type, and a class
 * check. A new kind is covered by adding a row.
 */
#include <functional>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "weave/circleweave.h"
#include "weave/crescentweave.h"
#include "weave/sineweave.h"
#include "weave/trapezoidweave.h"
#include "weave/weldmathfactoryconcrete.h"

using weld_common_datatype::welder_move::WeaveType;

namespace {

struct CalculatorCase
{
    const char* kind;
    // Takes the abstract factory, so a row cannot depend on the concrete one; the result is held
    // as the common base class.
    std::function<std::shared_ptr<WeldMath>(WeldMathFactory&)> create;
    const char* name;
    WeaveType type;
    // A dynamic_cast to the exact calculator class. Name and type alone would not show that a
    // caller's cast to that class succeeds.
    std::function<bool(WeldMath*)> isExpectedClass;
};

class WeaveFactory : public ::testing::TestWithParam<CalculatorCase>
{ };

// The seam nodes reach the calculators only through the abstract factory and
// cast the result to the class they need.
TEST_P(WeaveFactory, MakesANewCalculatorOfTheKindAsked)
{
    const CalculatorCase& c = GetParam();
    WeldMathFactoryConcrete concrete;
    WeldMathFactory& factory = concrete;
    const auto first = c.create(factory);
    const auto second = c.create(factory);
    // Stops the test at a null result, since the lines below dereference it. Both calculators are
    // still alive here, so different addresses prove two objects and not a reused one; a shared
    // one would let seams affect each other's state.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(c.isExpectedClass(first.get()));
    EXPECT_EQ(first->getWeldMathName(), c.name);
    EXPECT_EQ(first->getWeaveType(), c.type);
}

// The expected names and types are written out here as literals, so changing either in a
// calculator fails its row. The kind serves as the test's name suffix and must be unique.
INSTANTIATE_TEST_SUITE_P(AllKinds, WeaveFactory,
    ::testing::Values(CalculatorCase{"Sine", [](WeldMathFactory& f) { return f.createSineWeavePtr(); }, "SineWeaveMath",
                          weld_common_datatype::welder_move::SINE_WEAVE,
                          [](WeldMath* m) { return dynamic_cast<SineWeave*>(m) != nullptr; }},
        CalculatorCase{"Circle", [](WeldMathFactory& f) { return f.createCircleWeavePtr(); }, "CircleWeaveMath",
            weld_common_datatype::welder_move::CIRCLE_WEAVE,
            [](WeldMath* m) { return dynamic_cast<CircleWeave*>(m) != nullptr; }},
        CalculatorCase{"Crescent", [](WeldMathFactory& f) { return f.createCrescentWeavePtr(); }, "CrescentWeaveMath",
            weld_common_datatype::welder_move::CRESCENT_WEAVE,
            [](WeldMath* m) { return dynamic_cast<CrescentWeave*>(m) != nullptr; }},
        CalculatorCase{"Trapezoid", [](WeldMathFactory& f) { return f.createTrapezoidWeavePtr(); },
            "TrapezoidWeaveMath", weld_common_datatype::welder_move::TRAPEZOID_WEAVE,
            [](WeldMath* m) { return dynamic_cast<TrapezoidWeave*>(m) != nullptr; }}),
    [](const ::testing::TestParamInfo<CalculatorCase>& info) { return std::string(info.param.kind); });

// The member and the free function of the same name must agree, even for a negative or an infinite
// speed.
TEST(WeaveSpeedRange, IsAlwaysZero)
{
    SineWeave sine;
    for (double speed : {-1.0, 0.0, 0.01, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(sine.getLimitSpeedRange(speed), std::make_pair(0.0, 0.0));
        EXPECT_EQ(getLimitSpeedRange(speed), std::make_pair(0.0, 0.0));
    }
}

} // namespace
