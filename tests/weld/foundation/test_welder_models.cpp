/*
 * Checks three welder models through the WelderClass interface, which turns a current or voltage
 * into an analog command value. A row of the conversion table carries a maker function, so each
 * test builds a fresh model, and the same makers serve the loops over all three models. Script
 * output goes to a ScriptTextWriter and is compared as lines: Artsen350 has an arc-on script of
 * its own, while the interface's script writers must leave the writer empty.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <velk_scope/script_text_writer.h>

#include "foundation/artsen350.h"
#include "foundation/cpve500.h"
#include "foundation/otcmd350.h"

namespace {

enum class Quantity { Current, Voltage };

struct ConversionCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores: 12.3 V is spelled 12_3V.
    std::string name;
    // A function and not a model, because the table's rows are copied and a unique_ptr cannot be.
    std::function<std::unique_ptr<WelderClass>()> make;
    Quantity quantity;
    double input;
    double expected;
};

// The makers share one signature returning the base type, which lets the loops below list them
// side by side.
std::unique_ptr<WelderClass> artsen()
{
    return std::make_unique<Artsen350>();
}
std::unique_ptr<WelderClass> cpve()
{
    return std::make_unique<Cpve500>();
}
std::unique_ptr<WelderClass> otc()
{
    return std::make_unique<Otcmd350>();
}

class WelderConversion : public ::testing::TestWithParam<ConversionCase>
{ };

// Each model is used through the WelderClass interface, as the installation
// node converts through the model of the selected machine type.
TEST_P(WelderConversion, GivesTheAnalogCommandValue)
{
    const ConversionCase& c = GetParam();
    const auto model = c.make();
    const double value
        = c.quantity == Quantity::Current ? model->currentConversion(c.input) : model->voltageConversion(c.input);
    EXPECT_NEAR(value, c.expected, 1e-9);
}

// The Artsen rows fit straight scales through zero, 55 A or 5 V for each unit of output. The Otc
// current rows fit (A - 30) / 37 from 30 A up, so 67 A gives 1. Its voltage rows above 12 V fit (V
// - 10) / 3: 13 V gives 1, while 12 V would give about 0.67 on that line but must give 0.
INSTANTIATE_TEST_SUITE_P(Models, WelderConversion,
    ::testing::Values(ConversionCase{"Artsen_550A_FullScale", artsen, Quantity::Current, 550.0, 10.0},
        ConversionCase{"Artsen_0A", artsen, Quantity::Current, 0.0, 0.0},
        ConversionCase{"Artsen_25V_HalfScale", artsen, Quantity::Voltage, 25.0, 5.0},
        ConversionCase{"Artsen_0V", artsen, Quantity::Voltage, 0.0, 0.0},
        // The curve alone gives about -0.19 at 0 A: the command never goes negative.
        ConversionCase{"Cpve_0A_ClampedToZero", cpve, Quantity::Current, 0.0, 0.0},
        ConversionCase{"Cpve_10A", cpve, Quantity::Current, 10.0, 0.008058022646757895},
        ConversionCase{"Cpve_300A", cpve, Quantity::Current, 300.0, 6.13683576669749},
        ConversionCase{"Cpve_12V_ClampedToZero", cpve, Quantity::Voltage, 12.0, 0.0},
        ConversionCase{"Cpve_20V", cpve, Quantity::Voltage, 20.0, 2.11},
        ConversionCase{"Otc_30A_Threshold", otc, Quantity::Current, 30.0, 0.0},
        ConversionCase{"Otc_67A", otc, Quantity::Current, 67.0, 1.0},
        ConversionCase{"Otc_10A_BelowThreshold", otc, Quantity::Current, 10.0, 0.0},
        // The voltage line is offset by 10 V but switches on only above 12 V.
        ConversionCase{"Otc_12V_Threshold", otc, Quantity::Voltage, 12.0, 0.0},
        ConversionCase{"Otc_11V_BelowThreshold", otc, Quantity::Voltage, 11.0, 0.0},
        ConversionCase{"Otc_12_3V_JumpsAboveThreshold", otc, Quantity::Voltage, 12.3, 2.3 / 3.0},
        ConversionCase{"Otc_13V", otc, Quantity::Voltage, 13.0, 1.0}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(Artsen350, ActualCurrentToAnalogCurrentUsesTheTenthScale)
{
    Artsen350 model;
    // 110 / 55 = 2, the same ratio that takes 550 A to 10 in the table above.
    EXPECT_DOUBLE_EQ(model.actualCurrentToAnalogCurrent(110.0), 2.0);
    EXPECT_DOUBLE_EQ(model.actualCurrentToAnalogCurrent(0.0), 0.0);
}

TEST(WelderClass, RecordGettersAreEmptyInEveryModel)
{
    for (const auto& make : {artsen, cpve, otc}) {
        const auto model = make();
        // A caller has to test these results before using them, whichever model is selected.
        EXPECT_FALSE(model->getWelderInformation());
        EXPECT_FALSE(model->getWelderArcOnPara());
        EXPECT_FALSE(model->getWelderArcOffPara());
        EXPECT_FALSE(model->getWelderScriptPara());
    }
}

TEST(Artsen350, ArcOnScriptStrikesUntilTheArcIsDetected)
{
    Artsen350 model;
    Artsen350ArcOnPara para;
    para.givenCurrent = 182.5;
    para.givenVoltage = 21.0;
    // Becomes the upper bound of the script's loop, so 3 gives "for i = 1, 3, 1 do".
    para.arcAttempts = 3;
    para.attemptWait = 0.01;
    para.frontGasSupplyTime = 0.3;
    auto writer = std::make_shared<tesk::velk_scope::ScriptTextWriter>();

    model.writeArcOnIoScript(writer, para, Artsen350IoControlLinePort{}, false);

    // The whole list is compared, so order, indentation and the comment lines count too. Numbers
    // carry no trailing zeros: 21.0 is written as 21.
    const std::vector<std::string> expected = {
        "-- 起弧开始",
        "local given_current = 182.5",
        "local given_voltage = 21",
        "local font_gas_supply_time = 0.3",
        "setStandardDigitalOutput(gas_port,true)",
        "sleep(0.3)",
        "setStandardDigitalOutput(gas_port,false)",
        "local actual_run = false",
        "local arc_successed = getStandardDigitalInput(arc_detection_port)",
        "for i = 1, 3, 1 do",
        "  if arc_successed then",
        "    break",
        "  else",
        "    sleep(0.01)",
        "    setStandardDigitalOutput(arc_port,true)",
        "  end",
        "end",
        "-- 起弧结束",
    };
    EXPECT_EQ(writer->lines(), expected);
}

TEST(WelderClass, ScriptWritersWriteNothing)
{
    // One writer collects the output of all nine calls, three for each model, so a single check at
    // the end covers them. The null parameter records must be accepted.
    auto writer = std::make_shared<tesk::velk_scope::ScriptTextWriter>();
    for (const auto& make : {artsen, cpve, otc}) {
        const auto model = make();
        model->writeWelderArcOnScript(writer, nullptr);
        model->writeWelderArcOffScript(writer, nullptr);
        model->writeWelderSpotScript(writer, nullptr);
    }
    EXPECT_TRUE(writer->lines().empty());
}

} // namespace
