// Calibration records of user-defined welding machines and the inverse
// lookup from a wanted real value to the analog command.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installation/calibration_curves.h"

using Quantity = CalibrationCurves::Quantity;

namespace {

// Current points (0, 20), (5, 120), (10, 300).
std::string threePointCurrentSegments()
{
    return CalibrationCurves::segmentRecord("MIG", Quantity::Current, {0, 5, 10}, {20, 120, 300});
}

} // namespace

TEST(CalibrationRecords, TableRecordsListEveryPoint)
{
    EXPECT_EQ(CalibrationCurves::tableRecord("MIG", Quantity::Voltage, {0, 10}, {12.5, 40}),
        "Welding_machine_name:MIG/simulated_voltage:0/true_voltage:12.5/"
        "simulated_voltage:10/true_voltage:40/");
    EXPECT_EQ(CalibrationCurves::tableRecord("MIG", Quantity::Current, {0, 2.5}, {20, 1000}),
        "Welding_machine_name:MIG/simulated_current:0/real_current:20/"
        "simulated_current:2.5/real_current:1000/");
}

TEST(CalibrationRecords, SegmentsAreIndexedByTheRealValue)
{
    EXPECT_EQ(threePointCurrentSegments(),
        "Welding_machine_name:MIG/maximum_welding_current:300/"
        "min:20/max:120/k:20/b:20/min:120.01/max:300/k:36/b:-60/");
    const std::string twoPoints = CalibrationCurves::segmentRecord("V", Quantity::Voltage, {0, 10}, {10, 50});
    EXPECT_EQ(twoPoints, "Welding_machine_name:V/maximum_welding_voltage:50/min:10/max:50/k:4/b:10/");
}

TEST(CalibrationRecords, NumbersKeepSixSignificantDigits)
{
    // Slope 36.4287913 is stored and used as 36.4288.
    const std::string record = CalibrationCurves::segmentRecord("M", Quantity::Current, {0, 1}, {0, 36.4287913});
    EXPECT_NE(record.find("k:36.4288/"), std::string::npos) << record;
}

TEST(CalibrationRecords, FindAndRemoveByMachineName)
{
    std::vector<std::string> records = {
        CalibrationCurves::segmentRecord("A", Quantity::Current, {0, 1}, {0, 10}),
        CalibrationCurves::segmentRecord("AB", Quantity::Current, {0, 1}, {0, 20}),
        CalibrationCurves::segmentRecord("A", Quantity::Current, {0, 1}, {0, 30}),
    };
    EXPECT_EQ(CalibrationCurves::parsedRecordOf(records, "AB").at(1).second, "20");
    EXPECT_EQ(CalibrationCurves::parsedRecordOf(records, "A").at(1).second, "10");
    EXPECT_TRUE(CalibrationCurves::parsedRecordOf(records, "B").empty());
    CalibrationCurves::removeRecordsOf(records, "A");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(CalibrationCurves::isRecordOf(records.front(), "AB"));
}

TEST(CalibrationLookup, ThreePointCurrentCurve)
{
    const auto segments = CalibrationCurves::parsedRecordOf({threePointCurrentSegments()}, "MIG");
    ASSERT_EQ(segments.size(), 10u);
    const struct
    {
        double wanted;
        double analog;
    } cases[] = {
        {70, 2.5}, {20, 0}, // the first point itself
        {120, 5}, {120.005, 0}, // in the gap between the segments
        {210, 7.5}, {300, 10}, {330, 10}, // the extended last line gives 10.83, capped
        {10, 0}, // below the first point
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CalibrationCurves::analogFor(segments, c.wanted), c.analog, 1e-9) << c.wanted;
    }
}

TEST(CalibrationLookup, RecordsWithoutSegmentsGiveZero)
{
    EXPECT_EQ(CalibrationCurves::analogFor({}, 50), 0.0);
    EXPECT_EQ(CalibrationCurves::analogFor(
                  {{"Welding_machine_name", "M"}, {"maximum_welding_current", "300"}, {"min", "0"}}, 50),
        0.0);
}

TEST(CalibrationCheck, RefusesPointsThatCannotMakeACurve)
{
    const struct
    {
        const char* what;
        std::vector<double> simulated;
        std::vector<double> real;
        bool accepted;
    } cases[] = {
        {"increasing", {0, 5, 10}, {20, 120, 300}, true},
        {"real values may fall", {0, 5}, {100, 50}, true},
        {"equal simulated values", {0, 5, 5}, {20, 120, 300}, false},
        {"falling simulated values", {0, 6, 5}, {20, 120, 300}, false},
        {"unequal columns", {0, 5}, {20}, false},
        {"one point", {0}, {20}, false},
        {"not a number", {0, std::numeric_limits<double>::quiet_NaN()}, {1, 2}, false},
        {"infinite real", {0, 1}, {1, std::numeric_limits<double>::infinity()}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalibrationCurves::problemWith(c.simulated, c.real).isEmpty(), c.accepted) << c.what;
    }
}
