// Calibration records of user-defined welding machines and the inverse
// lookup from a wanted real value to the analog command.
#include <QStringList>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installation/calibration/calibration_curves.h"
#include "installation/process_rows/process_parameter_rows.h"
#include "support/message_collector.h"
#include "test_node_host.h"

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
        // A flat or falling curve has no command of its own for a value.
        {"falling real values", {0, 5}, {100, 50}, false},
        {"flat real values", {0, 10}, {100, 100}, false},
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

// Curves whose real values fall or end flat (the versions before saved
// them): a value that a rising stretch passes converts through it, and one
// only a flat or falling stretch passes, or none, gives no command of its own.
TEST(CalibrationLookup, CurvesThatFallOrEndFlat)
{
    using Verdict = AnalogSetPoint::Verdict;
    const struct
    {
        std::vector<double> real; // at simulated 0, 5, 10
        double wanted;
        Verdict verdict;
        double analog;
    } cases[] = {
        {{20, 120, 120}, 100, Verdict::Produced, 4.0},
        {{20, 120, 120}, 120, Verdict::Produced, 5.0},
        {{20, 120, 120}, 20, Verdict::Produced, 0.0}, // the first point, which 0 gives
        {{20, 120, 120}, 130, Verdict::BeyondCurve, 10.0},
        {{20, 120, 120}, 10, Verdict::BelowCurve, 0.0},
        {{50, 300, 250}, 280, Verdict::Produced, 4.6},
        {{50, 300, 250}, 250, Verdict::Produced, 4.0},
        {{50, 300, 250}, 310, Verdict::BeyondCurve, 10.0},
        {{100, 300, 50}, 75, Verdict::OffCurve, 0.0}, // only the falling stretch passes it
        {{20, 120, 300}, 120.005, Verdict::OffCurve, 0.0}, // the gap between two segments
        {{20, 120, 300}, 330, Verdict::BeyondCurve, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.real[1]) + ", " + std::to_string(c.real[2]) + ": " + std::to_string(c.wanted));
        const auto record
            = ProcessParameterRows::split(CalibrationCurves::segmentRecord("M", Quantity::Current, {0, 5, 10}, c.real));
        const AnalogSetPoint setPoint = CalibrationCurves::setPointFor(record, c.wanted);
        EXPECT_EQ(setPoint.verdict, c.verdict);
        EXPECT_NEAR(setPoint.command, c.analog, 1e-9);
    }
}

// An installation opens whatever its curves hold: a curve whose record
// cannot be read (a value that is not a finite number, as earlier versions
// wrote for two points at one simulated value; a label missing; a name
// holding "/", which ends the name in the record) is named for the
// calibration page and converts no set-point, saying why; a node that would
// convert through it is refused there. Before, such a record refused the
// whole installation when it was loaded, also when no node used it.
TEST(StoredCalibrationCurves, WhatCannotBeReadLoadsAndConvertsNothing)
{
    const std::string name = "Welding_machine_name:M/";
    const std::string current = "maximum_welding_current:180/";
    struct Case
    {
        const char* key;
        std::string machine;
        std::string record;
        const char* unreadable; // empty: the curve can be read
    };
    const Case cases[] = {
        {"weldingMachineCurrentMatching", "M", name + current + "min:0/max:100/k:10/b:0/", ""},
        {"weldingMachineCurrentMatching", "M", name + current + "min:0/max:180/k:inf/b:nan/",
            "its segment 1 holds the slope k \"inf\", which is not a number"},
        {"weldingMachineCurrentMatching", "M", name + current + "min:0/max:100/k:10/b:0/min:100.01/max:180/k:8/b:nan/",
            "its segment 2 holds the offset b \"nan\", which is not a number"},
        {"weldingMachineVoltageMatching", "M", name + "maximum_welding_voltage:50/min:0/max:50/k:5/",
            "its segment 1 lacks its 'b'"},
        {"weldingMachineVoltageMatching", "M", name + "min:0/max:50/k:5/b:0/",
            "it lacks its 'maximum_welding_voltage'"},
        {"weldingMachineVoltageMatching", "A/B",
            "Welding_machine_name:A/B/maximum_welding_voltage:50/min:0/max:50/k:5/b:0/",
            "its name holds \"/\", which ends a name in the stored records, so that they are read as another "
            "machine's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        node_test::NodeHost host;
        host.node.reset();
        host.model->set(c.key, std::vector<std::string>{c.record});
        host.model->set("allWeldingMachineNames", std::vector<std::string>{c.machine});
        host.model->set("selectWeldingMachineName", c.machine);
        host.model->set("weldingMachineType", 5);
        ASSERT_EQ(host.refusalOnLoad(), "");
        const auto faults = host.node->calibrationCurveFaults();
        const auto quantity
            = std::string(c.key) == "weldingMachineVoltageMatching" ? Quantity::Voltage : Quantity::Current;
        if (!*c.unreadable) {
            EXPECT_TRUE(faults.empty());
            continue;
        }
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].machine, c.machine);
        EXPECT_EQ(faults[0].unreadable, c.unreadable);
        const AnalogSetPoint setPoint = host.node->analogSetPoint(quantity, 40);
        EXPECT_EQ(setPoint.verdict, AnalogSetPoint::Verdict::UnreadableCurve);
        EXPECT_EQ(setPoint.unreadable, c.unreadable);
        EXPECT_EQ(setPoint.command, 0.0);
    }
}

// Opened, the selector's key follows the selected machine's name, and what
// is logged says what the key took. A calibrated machine under a built-in
// machine's name (earlier renames let it in) keeps its curve where the key
// points at it; it converted as the built-in machine. A name the
// installation holds no machine of leaves none selected, which was logged as
// though a machine of that name converted.
TEST(StoredMachineSelection, TheKeyFollowsTheSelectedNameSayingWhatItTook)
{
    const std::string dm350 = "OTC DM 350";
    const std::string curve = CalibrationCurves::segmentRecord(dm350, Quantity::Current, {0, 10}, {0, 300});
    const struct
    {
        short stored;
        std::string name;
        short type;
        double analog; // of 210 A
        const char* warning; // empty: none
    } cases[] = {
        {5, dm350, 5, 7.0, ""},
        {2, dm350, 2, 180.0 / 37, ""},
        {0, dm350, 5, 7.0,
            "{weld} installation key 'weldingMachineType' holds 0 beside the machine \"OTC DM 350\": it takes 5, so "
            "that the machine of that name converts"},
        {5, "Gone", -1, 0.0,
            "{weld} installation key 'weldingMachineType' holds 5 beside the machine \"Gone\", which the installation "
            "does not hold: it takes -1, no machine selected, and a current or voltage sent through the controller's "
            "I/O is refused naming the machine until one is picked under Weld Machine Type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + c.name);
        node_test::NodeHost host;
        host.node.reset();
        host.model->set("allWeldingMachineNames", std::vector<std::string>{dm350});
        host.model->set("weldingMachineCurrentMatching", std::vector<std::string>{curve});
        host.model->set("selectWeldingMachineName", c.name);
        host.model->set("weldingMachineType", int(c.stored));
        QStringList warnings;
        std::string refusal;
        {
            test_support::MessageCollector collector(test_support::MessageCollector::warnings());
            refusal = host.refusalOnLoad();
            warnings = collector.messages();
        }
        ASSERT_EQ(refusal, "");
        EXPECT_EQ(short(host.node->weldingMachineType), c.type);
        EXPECT_NEAR(host.node->getActualCurrentToAnalogCurrent(210), c.analog, 1e-4);
        const QStringList expected = *c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList{};
        EXPECT_EQ(warnings.filter("weldingMachineType"), expected);
    }
}
