// The installation node's settings and the operations that work on them:
// defaults, process rows, the script preamble, the current and voltage
// conversions, the user machines' calibration records, the analog feedback,
// the I/O list and the payloads. No controller runs here, but every node
// tries the controller's and weld_agent's fixed loopback ports, so these
// tests take the same lock as the simulator tests.
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <velk_scope/script_text_writer.h>

#include "installation/process_rows/process_parameter_rows.h"
#include "installation/weld_installation_node_service.h"
#include "installation/screen/weld_installation_node_view.h"
#include "test_node_host.h"

using namespace node_test;
using weld_common_datatype::weld_node_management::CraftParam;

namespace {

// Exercises one installation node through its host: settings go into the stored keys, and the
// tests read back what the node makes of them, from script lines and converted set-points to
// calibration records, I/O lists and payloads. gtest builds a new fixture for each test, so no
// stored key carries over from one to the next. Order matters within a test: a curve must be saved
// before a conversion can use it, and a model must be filled before the node that checks it is
// built. The last test leaves the fixture aside and builds its node through the service.
class NodeSettingsTest : public ::testing::Test
{
protected:
    std::vector<std::string> script()
    {
        // A new writer for each call, so that lines() holds this run only and a test can call
        // script() again after changing a setting.
        auto writer = std::make_shared<ScriptTextWriter>();
        host.node->generateScript(writer);
        return writer->lines();
    }

    WeldInstallationNode& node() { return *host.node; }

    NodeHost host;
};

// Read by position these make the MIG curves: 0, 5, 10 stand for 20, 120, 300 A and for 10, 20, 40
// V. Both bend at the middle point, so a conversion that picks the wrong segment gives a wrong
// number.
const std::vector<double> kSimulated = {0, 5, 10};
const std::vector<double> kRealCurrent = {20, 120, 300};
const std::vector<double> kTrueVoltage = {10, 20, 40};

} // namespace

TEST_F(NodeSettingsTest, FreshInstallationReadsDefaultsAndConstructionWritesNothing)
{
    // Checked before the reads below, so it covers construction alone.
    EXPECT_TRUE(host.model->getKeys().empty());
    EXPECT_EQ(int(node().weldTypeIndex), 0);
    EXPECT_EQ(short(node().communicationTypeIndex), 0);
    EXPECT_EQ(int(node().defaultId), -1);
    // An unset string list reads as one empty string, not as an empty list, while the unset list
    // of numbers below reads empty. Code that counts entries has to allow for the difference.
    EXPECT_EQ(std::vector<std::string>(node().processParameters), std::vector<std::string>{""});
    EXPECT_TRUE(std::vector<int>(node().processParameterId).empty());
    EXPECT_EQ(std::string(node().selectWeldingMachineName), "");
    EXPECT_DOUBLE_EQ(double(node().manualVoltage), 1.4);
    EXPECT_EQ(short(node().forceControlEnableIoPort), 10);
    EXPECT_TRUE(bool(node().isLaserwelding));
    EXPECT_EQ(short(node().addedSuccessfully), 5);
    EXPECT_EQ(short(node().oneClickClear), 5);
    EXPECT_EQ(short(node().arcDisplay), 6);
    // The misspelt key is a key of its own.
    node().communiocationTypeIndex = 1;
    EXPECT_EQ(short(node().communicationTypeIndex), 0);
}

TEST_F(NodeSettingsTest, StoredValuesOutsideTheirKeysRangeAreRefusedNotWrapped)
{
    struct Case
    {
        const char* key;
        int value;
        bool accepted;
    };
    // The repeat count, the welder form and arcDisplay are read as short, so 32767 and -32768 are
    // the last values that fit; 70000 would wrap to 4464.
    for (const Case& c : {Case{"repeatTimesParam", 70000, false}, Case{"repeatTimesParam", 32767, true},
             Case{"communicationTypeIndex", -32769, false}, Case{"arcDisplay", -32768, true},
             Case{"weldTypeIndex", 5, false}, Case{"weldTypeIndex", -1, false}, Case{"weldTypeIndex", 1, true},
             // The selectors' keys: anything else would be read as another
             // entry. Every value of the welder form but 0 is weld_agent's,
             // as the screen and the scripts read it; beyond a short it would
             // be cut (65536 to the I/O).
             Case{"communicationTypeIndex", 2, true}, Case{"communicationTypeIndex", 7, true},
             Case{"communicationTypeIndex", -1, true}, Case{"communicationTypeIndex", 1, true},
             Case{"communicationTypeIndex", 65536, false}, Case{"toolVoltageOutput", 3, false},
             Case{"toolVoltageOutput", -1, false}, Case{"toolVoltageOutput", 2, true}}) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        // The range checks run while the node is built, so each case drops the old node, starts an
        // empty model and stores its one key before makeNode.
        host.node.reset();
        host.model = std::make_shared<MemoryDataModel>();
        host.model->set(c.key, c.value);
        if (c.accepted) {
            EXPECT_NO_THROW(host.makeNode("/nonexistent/weld.so"));
            continue;
        }
        // Caught by hand rather than with EXPECT_THROW because the message matters too: it has to
        // name the key in quotes and the refused value. An exception of another type escapes and
        // fails the test.
        try {
            host.makeNode("/nonexistent/weld.so");
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("'" + std::string(c.key) + "'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.value)), std::string::npos) << e.what();
        }
        EXPECT_EQ(host.model->get(c.key, 0), c.value) << "the stored value is left as it is";
    }
}

TEST_F(NodeSettingsTest, RenameReplacesEveryEqualEntryInACopy)
{
    const std::vector<std::string> names = {"AOTAI", "Bwt 1000", "AOTAI"};
    EXPECT_EQ(node().rename("AOTAI", "Ehave2", names), (std::vector<std::string>{"Ehave2", "Bwt 1000", "Ehave2"}));
    EXPECT_EQ(node().rename("MIG", "TIG", names), names);
    // An empty old name is no wildcard: it matches entries that are empty themselves, so "a"
    // stays.
    EXPECT_EQ(node().rename("", "x", {"", "a"}), (std::vector<std::string>{"x", "a"}));
}

// Type 0 reads processParameters and type 1 lasProcessParameters. The rows come back keyed by
// their id, hence at(2) and at(9) rather than positions.
TEST_F(NodeSettingsTest, RowsOfTheCurrentWeldingType)
{
    CraftParam arc;
    arc.id = 2;
    arc.craft_current = 150;
    CraftParam laser;
    laser.id = 9;
    laser.craft_power = 2.5;
    node().processParameters = std::vector<std::string>{ProcessParameterRows::formatArc(arc)};
    node().lasProcessParameters = std::vector<std::string>{ProcessParameterRows::formatLaser(laser)};

    auto rows = node().getCraftParam();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows.at(2).craft_current, 150);

    node().weldTypeIndex = 1;
    rows = node().analyzeProcessParameters();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows.at(9).craft_power, 2.5);

    // Type 2 has neither arc nor laser rows: the map is empty although both lists hold one.
    node().weldTypeIndex = 2;
    EXPECT_TRUE(node().getCraftParam().empty());
}

TEST_F(NodeSettingsTest, PreambleFollowsTheSettings)
{
    // One heading and eleven ports, then a second heading and two arc-start values make the 15
    // lines.
    EXPECT_EQ(script().size(), 15u) << "arc welding in I/O mode by default";

    node().arcingOutputIoPort = 7;
    node().detectionInputIoPort = 4;
    node().addArcIoPort = 3;
    node().repeatTimesParam = short(5);
    node().prepareTimeParam = 2.5;
    auto lines = script();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[1], "local arc_port = 7");
    EXPECT_EQ(lines[10], "local add_arc = 3");
    EXPECT_EQ(lines[11], "local arc_detection_port = 4");
    EXPECT_EQ(lines[13], "local on_arc_repeat_times=5");
    EXPECT_EQ(lines[14], "local on_arc_prepare_time=1");

    // Leaving the I/O mode drops the port heading and its eleven lines; the repeat count set above
    // still shows.
    node().communicationTypeIndex = short(2);
    lines = script();
    EXPECT_EQ(lines,
        (std::vector<std::string>{
            "--起弧参数初始值 ：", "local on_arc_repeat_times=5", "local on_arc_prepare_time=1"}));

    node().weldTypeIndex = 1;
    node().scanningFrequencyIoPort = 0;
    lines = script();
    ASSERT_EQ(lines.size(), 4u) << "laser ignores the communication type";
    EXPECT_EQ(lines[3], "local scanning_frequency_io = 0");

    // For type 2 the node writes no line at all, not even a heading.
    node().weldTypeIndex = 2;
    EXPECT_TRUE(script().empty());
}

// Distinct values in every port key, so that a line reading the wrong key
// shows.
TEST_F(NodeSettingsTest, EveryPortLineCarriesItsOwnKey)
{
    // The numbers rise in the order of the script's lines, so two swapped keys show at once as two
    // numbers out of order.
    node().arcingOutputIoPort = 11;
    node().giveCurrentIoPort = 12;
    node().giveVoltageIoPort = 13;
    node().gasOutputIoPort = 14;
    node().wireOutputIoPort = 15;
    node().snagOutputIoPort = 16;
    node().feedCurrentIoPort = 17;
    node().feedVoltageIoPort = 18;
    node().addLineIoPort = 19;
    node().addArcIoPort = 20;
    node().detectionInputIoPort = 21;
    node().repeatTimesParam = short(22);
    EXPECT_EQ(script(),
        (std::vector<std::string>{
            "--接线端口显示",
            "local arc_port = 11",
            "local given_current_port = 12",
            "local given_voltage_port = 13",
            "local gas_port = 14",
            "local wire_port = 15",
            "local snag_port = 16",
            "local feed_current_port = 17",
            "local feed_voltage_port = 18",
            "local add_line = 19",
            "local add_arc = 20",
            "local arc_detection_port = 21",
            "--起弧参数初始值 ：",
            "local on_arc_repeat_times=22",
            "local on_arc_prepare_time=1",
        }));

    // The arc values stay stored; after the switch only the laser ports may appear, with numbers
    // that no arc key holds.
    node().weldTypeIndex = 1;
    node().laserArcStartOutputIoPort = 31;
    node().peakPowerIoPort = 32;
    node().scanningFrequencyIoPort = 33;
    EXPECT_EQ(script(),
        (std::vector<std::string>{
            "--接线端口显示",
            "local laser_arc_start_output_io = 31",
            "local peak_power_io = 32",
            "local scanning_frequency_io = 33",
        }));
}

TEST_F(NodeSettingsTest, WeaveLineOfARowThatCannotWeaveIsEmpty)
{
    CraftParam row;
    row.craft_speed = 10;
    row.craft_frequency = 1;
    // rfind with position 0 looks at the start only, so a result of 0 means the line begins with
    // this text. The numbers in it are left to the weaveLine tests.
    EXPECT_EQ(node().getWeaveScript(row, "SINE").rfind("local weave_SINE_param = ", 0), 0u);
    // The frequency divides in the step, so 0 has no finite result, and the node hands on the
    // empty line instead of a script holding inf.
    row.craft_frequency = 0;
    EXPECT_EQ(node().getWeaveScript(row, "SINE"), "");
}

TEST_F(NodeSettingsTest, ConversionsByMachineType)
{
    // Stored first: the rows of type 5 and -1 convert with this curve and would give 0 without it.
    ASSERT_TRUE(
        node().saveVoltageAndCurrentConversionFormula("MIG", kSimulated, kTrueVoltage, kSimulated, kRealCurrent));
    node().allWeldingMachineNames = std::vector<std::string>{"MIG"};
    // Type 0 scales linearly, 10 / 550 * 10 for the current. Type 2 starts at 30 A and rises by 1
    // per 37 A, so 67 A gives 1. On the MIG curve 70 A lies halfway between 20 and 120, hence 2.5,
    // and 210 A halfway between 120 and 300, hence 7.5. 330 A is above the last point and stops at
    // 10; 5 V is below the first and gives 0.
    const struct
    {
        short type;
        const char* selected;
        double amperes;
        double current;
        double volts;
        double voltage;
    } cases[] = {
        {0, "Atsen 350", 10, 10.0 / 550 * 10, 1.4, 1.4 / 50 * 10}, {1, "OTC CPVE 500", 0, 0, 20, 2.11},
        {2, "OTC DM 350", 67, 1.0, 13, 1.0}, {2, "OTC DM 350", 30, 0, 12, 0},
        {3, "AOTAI", 70, 0, 15, 0}, // no user machine of that name
        {4, "Ehave2", 70, 0, 15, 0}, {5, "MIG", 70, 2.5, 15, 2.5}, // the stored curves
        {5, "MIG", 330, 10, 5, 0}, // capped, and below the first point
        {-1, "MIG", 210, 7.5, 30, 7.5}, // any other type uses the curves too
    };
    for (const auto& c : cases) {
        // Both are set for each row: the type chooses between a built-in formula and the stored
        // curves, and the name picks the curve.
        node().weldingMachineType = c.type;
        node().selectWeldingMachineName = std::string(c.selected);
        EXPECT_NEAR(node().getActualCurrentToAnalogCurrent(c.amperes), c.current, 1e-9) << c.type << " " << c.selected;
        EXPECT_NEAR(node().getActualVoltageToAnalogVoltage(c.volts), c.voltage, 1e-9) << c.type << " " << c.selected;
    }
}

TEST_F(NodeSettingsTest, SwitchingTheSelectedMachineConvertsWithItsCurveAtOnce)
{
    // A reaches 100 A at 10 and B reaches 200 A, so 50 A converts to 5 with A and to 2.5 with B; a
    // curve kept from the earlier selection would repeat the 5.
    ASSERT_TRUE(node().saveVoltageAndCurrentConversionFormula("A", {0, 10}, {0, 50}, {0, 10}, {0, 100}));
    ASSERT_TRUE(node().saveVoltageAndCurrentConversionFormula("B", {0, 10}, {0, 50}, {0, 10}, {0, 200}));
    node().weldingMachineType = short(5);
    node().selectWeldingMachineName = std::string("A");
    EXPECT_DOUBLE_EQ(node().getActualCurrentToAnalogCurrent(50), 5);
    // The second member is the name of the machine the segment belongs to, which shows whose curve
    // is loaded.
    EXPECT_EQ(node().currentSegments().front().second, "A");
    node().selectWeldingMachineName = std::string("B");
    EXPECT_DOUBLE_EQ(node().getActualCurrentToAnalogCurrent(50), 2.5);
    // Only currents were converted since the switch, yet the voltage segments must be B's as well.
    EXPECT_EQ(node().voltageSegments().front().second, "B");
}

TEST_F(NodeSettingsTest, SavingAMachineAppendsItsFourRecords)
{
    ASSERT_TRUE(
        node().saveVoltageAndCurrentConversionFormula("MIG", kSimulated, kTrueVoltage, kSimulated, kRealCurrent));
    ASSERT_TRUE(node().saveVoltageAndCurrentConversionFormula("TIG", {0, 10}, {0, 50}, {0, 10}, {0, 100}));
    const std::vector<std::string> currentSegments = node().weldingMachineCurrentMatching;
    ASSERT_EQ(currentSegments.size(), 2u) << "the default empty entry is dropped first";
    // Each segment is a line, real = k * simulated + b. From 0 to 5 the current rises by 100 A, so
    // k is 20 and b is 20; from 5 to 10 it rises by 180 A, so k is 36 and b is 120 - 36 * 5 = -60.
    // The second segment starts at 120.01, so 120 A belongs to the first alone.
    EXPECT_EQ(currentSegments[0],
        "Welding_machine_name:MIG/maximum_welding_current:300/"
        "min:20/max:120/k:20/b:20/min:120.01/max:300/k:36/b:-60/");
    EXPECT_EQ(std::vector<std::string>(node().voltageTableData).size(), 2u);
    EXPECT_EQ(std::vector<std::string>(node().currentTableData).size(), 2u);
    EXPECT_EQ(std::vector<std::string>(node().weldingMachineVoltageMatching).size(), 2u);
    EXPECT_EQ(std::vector<std::string>(node().allWeldingMachineNames), std::vector<std::string>{""})
        << "the names list is the screen's";

    const auto table = node().obtainCurrentTableInformation("MIG");
    // One pair for the name, then a simulated and a real value for each of the three points: 1 + 3
    // * 2.
    ASSERT_EQ(table.size(), 7u);
    EXPECT_EQ(table[5], (std::pair<std::string, std::string>{"simulated_current", "10"}));
    EXPECT_EQ(table[6], (std::pair<std::string, std::string>{"real_current", "300"}));
    // An unknown machine gives one pair of empty strings, not an empty list, so a caller cannot
    // detect it with empty().
    EXPECT_EQ(node().obtainVoltageTableInformation("none"), (WeldInstallationNode::LabelledValues{{"", ""}}));
}

TEST_F(NodeSettingsTest, CalibrationsThatMakeNoCurveAreRefusedAndStoreNothing)
{
    // Each row spoils one input and keeps the others good. Converting a real value back divides by
    // the slope, so the real values must rise. A name may hold neither "/" nor ":", the marks that
    // part the fields and their values in the stored records.
    const struct
    {
        const char* what;
        QString name;
        std::vector<double> simulatedVoltage;
        std::vector<double> simulatedCurrent;
        std::vector<double> realCurrent;
    } cases[] = {
        {"equal simulated currents", "M", {0, 5, 10}, {0, 5, 5}, {20, 120, 300}},
        // A flat curve would convert 200 A to the full 10 V, a falling one to nothing.
        {"flat real currents", "M", {0, 5, 10}, {0, 10}, {100, 100}},
        {"falling real currents", "M", {0, 5, 10}, {0, 5, 10}, {20, 300, 120}},
        {"falling simulated voltages", "M", {0, 10, 5}, {0, 5, 10}, {20, 120, 300}},
        {"unequal current columns", "M", {0, 5, 10}, {0, 5, 10}, {20, 120}},
        {"name with a slash", "M/2", {0, 5, 10}, {0, 5, 10}, {20, 120, 300}},
        {"name with a colon", "M:2", {0, 5, 10}, {0, 5, 10}, {20, 120, 300}},
    };
    for (const auto& c : cases) {
        // calibrationProblem needs no node and returns the reason as text, empty when there is
        // none; the save below must refuse the same input.
        EXPECT_FALSE(WeldInstallationNode::calibrationProblem(
            c.name, c.simulatedVoltage, kTrueVoltage, c.simulatedCurrent, c.realCurrent)
                         .isEmpty())
            << c.what;
        EXPECT_FALSE(node().saveVoltageAndCurrentConversionFormula(
            c.name, c.simulatedVoltage, kTrueVoltage, c.simulatedCurrent, c.realCurrent))
            << c.what;
        // In the rows with a bad current table the voltage table is good, so the two checks
        // together show that no half of a refused calibration is written.
        EXPECT_FALSE(host.model->isSet("weldingMachineCurrentMatching")) << c.what;
        EXPECT_FALSE(host.model->isSet("voltageTableData")) << c.what;
    }
}

TEST_F(NodeSettingsTest, DeletingMachines)
{
    for (const char* name : {"A", "B"}) {
        ASSERT_TRUE(node().saveVoltageAndCurrentConversionFormula(name, {0, 10}, {0, 50}, {0, 10}, {0, 100}));
    }
    // Saving does not touch the names list, so the test fills it itself to see the deletion clear
    // it too.
    node().allWeldingMachineNames = std::vector<std::string>{"A", "B"};

    // A name without records must leave the lists alone: both machines are still there afterwards.
    node().deleteWeldingMachine("C");
    EXPECT_EQ(std::vector<std::string>(node().currentTableData).size(), 2u);

    node().deleteWeldingMachine("A");
    EXPECT_EQ(std::vector<std::string>(node().allWeldingMachineNames), std::vector<std::string>{"B"});
    // All four record lists must lose A's entry and keep B's. The slash in the prefix ends the
    // name, so a machine called B2 would not pass for B.
    for (const std::vector<std::string>& records :
        {std::vector<std::string>(node().voltageTableData), std::vector<std::string>(node().currentTableData),
            std::vector<std::string>(node().weldingMachineVoltageMatching),
            std::vector<std::string>(node().weldingMachineCurrentMatching)}) {
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records.front().rfind("Welding_machine_name:B/", 0), 0u);
    }

    // A deleted machine's kept curve is not used any more.
    node().weldingMachineType = short(5);
    node().selectWeldingMachineName = std::string("B");
    // This conversion loads B's curve, so that the deletion below has a kept curve to get rid of.
    EXPECT_DOUBLE_EQ(node().getActualCurrentToAnalogCurrent(50), 5);
    node().deleteWeldingMachine("B");
    EXPECT_DOUBLE_EQ(node().getActualCurrentToAnalogCurrent(50), 0);
    for (const char* key : {"allWeldingMachineNames", "voltageTableData", "currentTableData",
             "weldingMachineVoltageMatching", "weldingMachineCurrentMatching"}) {
        // An emptied list is stored as one empty string, the form an unset list also reads as; the
        // fallback "unset" would come back if the key were missing.
        EXPECT_EQ(host.model->get(key, std::vector<std::string>{"unset"}), std::vector<std::string>{""}) << key;
    }
}

TEST_F(NodeSettingsTest, RenamingAMachineKeepsItsCalibration)
{
    ASSERT_TRUE(node().saveVoltageAndCurrentConversionFormula("Type_1", {0, 10}, {0, 50}, {0, 10}, {0, 100}));
    node().allWeldingMachineNames = std::vector<std::string>{"Type_1"};
    node().weldingMachineType = short(5);
    node().selectWeldingMachineName = std::string("Type_1");
    EXPECT_DOUBLE_EQ(node().getActualCurrentToAnalogCurrent(50), 5);

    // Three refusals: an old name that no machine has, a slash that would end the name early in
    // the records, and an empty new name. The rename that follows still finds Type_1, so none of
    // them changed it.
    EXPECT_FALSE(node().renameWeldingMachine("Type_2", "MIG"));
    EXPECT_FALSE(node().renameWeldingMachine("Type_1", "a/b"));
    EXPECT_FALSE(node().renameWeldingMachine("Type_1", ""));
    ASSERT_TRUE(node().renameWeldingMachine("Type_1", "MIG"));

    EXPECT_EQ(std::vector<std::string>(node().allWeldingMachineNames), std::vector<std::string>{"MIG"});
    // The renamed machine was the selected one, so the selection has to follow; under the old name
    // the conversion below would find no curve.
    EXPECT_EQ(std::string(node().selectWeldingMachineName), "MIG");
    // Five pairs are the name and two points; the old name gets only the single empty pair of an
    // unknown machine.
    EXPECT_EQ(node().obtainCurrentTableInformation("MIG").size(), 5u);
    EXPECT_EQ(node().obtainCurrentTableInformation("Type_1").size(), 1u);
    EXPECT_DOUBLE_EQ(node().getActualCurrentToAnalogCurrent(50), 5);
    EXPECT_FALSE(node().renameWeldingMachine("MIG", "MIG")) << "the new name is taken";
}

TEST_F(NodeSettingsTest, AnalogFeedback)
{
    EXPECT_EQ(node().getFeedCurrent(), 0.0) << "no I/O model";
    // An input of 0 does not mean 0 A: the feedback starts at 28.86 A and 9.30 V and rises by
    // about 55.49 A and 4.77 V per unit. The expected values are rounded to two places, hence the
    // tolerance of 0.005.
    const struct
    {
        const char* first;
        const char* second;
        double current;
        double voltage;
    } cases[] = {
        {"0", "0", 28.86, 9.30}, {"10", "10", 583.76, 56.97},
        {"abc", "0", 28.86, 9.30}, // a value that is no number reads 0
    };
    for (const auto& c : cases) {
        // The I/O model is replaced for each row while the node stays, so the getters must look it
        // up when called and not keep an earlier one.
        host.api->ioModel = ioModelWithAnalogInputs(c.first, c.second);
        EXPECT_NEAR(node().getFeedCurrent(), c.current, 0.005) << c.first;
        EXPECT_NEAR(node().getFeedVoltage(), c.voltage, 0.005) << c.second;
    }
    host.api->ioModel = ioModelWithAnalogInputs("5", "5");
    // The model has two analog inputs, at positions 0 and 1, so 2 is the first position past the
    // end and -1 lies before the start. Both read a plain 0, without the offset a real input of 0
    // would give.
    node().feedCurrentIoPort = 2;
    node().feedVoltageIoPort = -1;
    EXPECT_EQ(node().getFeedCurrent(), 0.0) << "position beyond the inputs";
    EXPECT_EQ(node().getFeedVoltage(), 0.0);
}

TEST_F(NodeSettingsTest, DigitalIoList)
{
    const auto none = node().getDigitIos(DigitalIoFilter(0, true));
    // Without an I/O model the list still has 16 places and the first holds a null pointer, so a
    // caller has to check an entry before using it.
    ASSERT_EQ(none.size(), 16u);
    EXPECT_EQ(none.front(), nullptr);

    host.api->ioModel = std::make_shared<TestIoModel>();
    auto& points = host.api->ioModel->points;
    // The arguments are the name, the position, the type and whether the point is an input. The
    // mix gives the filter something to drop: an output, an analog point, and a tool input that
    // shares position 0 with a standard one.
    points.push_back(std::make_shared<TestDigitalIo>("standard_digital_in[0]", 0, 0, true));
    points.push_back(std::make_shared<TestDigitalIo>("standard_digital_out[0]", 0, 0, false));
    points.push_back(std::make_shared<TestAnalogIo>(0, 0, true, "1"));
    points.push_back(std::make_shared<TestDigitalIo>("standard_digital_in[1]", 1, 0, true));
    points.push_back(std::make_shared<TestDigitalIo>("TOOL_IO[0]", 0, 1, true));
    const auto inputs = node().getDigitIos(DigitalIoFilter(0, true));
    ASSERT_EQ(inputs.size(), 2u);
    // Matches keep the model's order, so the second is the point added after the output and the
    // analog input.
    EXPECT_EQ(inputs[1]->getDisplayName(), "standard_digital_in[1]");
    const auto tool = node().getDigitIos(DigitalIoFilter(1, true));
    ASSERT_EQ(tool.size(), 1u);
    EXPECT_EQ(tool[0]->getDisplayName(), "TOOL_IO[0]");
}

TEST_F(NodeSettingsTest, PayloadsFromTheCalibrationResult)
{
    node().forceCalibResultMass = 1.25;
    node().forceCalibResultCx = 0.01;
    node().forceCalibResultCy = -0.002;
    node().forceCalibResultCz = 0.05;
    // Payload_0 is taken beforehand, so addPayload has to go on to Payload_1.
    host.api->payloads->payloads.push_back(std::make_shared<TestPayload>("Payload_0", 1, std::vector<double>{}));

    ASSERT_NE(node().addPayload(), nullptr);
    EXPECT_EQ(node().getPayloadNames(), (QStringList{"Payload_0", "Payload_1"}));
    EXPECT_EQ(host.api->payloads->lastIdKey, "payload_name");
    const auto added = host.api->payloads->getPayload("Payload_1");
    // Mass and centre of gravity come from the four calibration keys, with the centre in the order
    // x, y, z.
    EXPECT_DOUBLE_EQ(added->getMass(), 1.25);
    EXPECT_EQ(added->getCenterOfGravity(), (std::vector<double>{0.01, -0.002, 0.05}));

    node().removePayload("Payload_0");
    EXPECT_EQ(node().getPayloadNames(), QStringList{"Payload_1"});
    // Without a controller the active payload goes nowhere, and nothing breaks.
    node().setAsDefaultPayload("Payload_1");
    node().setAsDefaultPayload("unknown");
}

TEST_F(NodeSettingsTest, WithoutAControllerNothingIsWrittenAndGettersGiveZeros)
{
    // With a controller listening, the calls below would reach it and could move the arm, so the
    // test steps aside.
    if (node().getRobotProxy()) {
        GTEST_SKIP() << "a controller answers on the loopback port";
    }
    EXPECT_EQ(node().getRobotCurrentPose(), std::vector<double>(6, 0.0));
    EXPECT_EQ(node().getRobotCurrentJoints(), std::vector<double>(6, 0.0));
    EXPECT_EQ(node().getRobotCurrentTcpOffset(), std::vector<double>(6, 0.0));
    // These calls have no result to compare; they pass when each returns without an exception or a
    // crash.
    node().buttonAddedSuccessfully();
    node().setArcOperationStatus(true);
    node().manualOperationWeld(weld_common_datatype::welder::ARC_WELDING, 1, true);
    node().setCurrentToIO(0, 100);
    node().setToolVoltageOutput(1);
    node().robotArmMovement();
    EXPECT_FALSE(node().isFreedriveEnabled());
    // Switching freedrive on reports its failure as -1, while the calibration joints on the next
    // line need no controller: three entries come back all the same.
    EXPECT_EQ(node().setfreedrive(true), -1);
    EXPECT_EQ(node().getForceCalibProcessJoints().size(), 3u);
}

TEST(InstallationNodeService, HandsOutTheNodeAndAViewItDoesNotOwn)
{
    // The test works in an empty directory of its own, so files with relative paths cannot mix
    // with those of the directory it was started from.
    QTemporaryDir workingDirectory;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workingDirectory.path()));

    WeldInstallationNodeService service("/nonexistent/weld.so");
    EXPECT_EQ(service.getIcon(), "icon:node-planes.png");
    EXPECT_EQ(service.getTitle(), "weld");
    service.configureContribution(nullptr);

    std::shared_ptr<tesk::velk_scope::InstallationNodeView> view = service.createView(nullptr);
    auto* widget = dynamic_cast<WeldInstallationNodeView*>(view.get());
    ASSERT_NE(widget, nullptr);
    // QPointer turns null when the widget is destroyed, so the later check can ask whether it
    // still lives without touching freed memory.
    QPointer<QWidget> alive(widget);
    auto node = service.createInstallationNode(std::make_shared<TestInstallationApi>(), view,
        std::make_shared<MemoryDataModel>(), std::make_shared<TestCreationContext>());
    EXPECT_NE(std::dynamic_pointer_cast<WeldInstallationNode>(node), nullptr);
    // The node and the view handle both go before the check: if either deleted the widget, it
    // would be gone by then.
    node.reset();
    view.reset();
    EXPECT_FALSE(alive.isNull()) << "the host's widget tree owns the view, not the handles";
    // createView got no parent, so no widget tree deletes this one and the test has to.
    delete widget;
    // Goes back before workingDirectory leaves scope, because its destructor removes the
    // directory.
    QDir::setCurrent(previous);
}
