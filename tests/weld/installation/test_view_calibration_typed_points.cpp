// The calibration page stores each machine with what was typed for it: a
// machine added or revised keeps its typed points while the user looks at,
// renames or deletes other machines, until it is saved or deleted itself.
// The page had one pair of tables for all: picking another machine filled
// them with that machine's points, which Save then stored under the added
// machine's name, saying "Data saved successfully".

#include <QLabel>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibration_page_test.h"
#include "installation/calibration/calibration_curves.h"

using namespace calibration_page_test;
using Quantity = CalibrationCurves::Quantity;

namespace {

struct Curve
{
    std::vector<double> simulatedVoltage, trueVoltage, simulatedCurrent, realCurrent;
};

// The four records of a machine, in the order of kMachineKeys after the names.
std::vector<std::string> recordsOf(const std::string& name, const Curve& c)
{
    return {CalibrationCurves::tableRecord(name, Quantity::Voltage, c.simulatedVoltage, c.trueVoltage),
        CalibrationCurves::tableRecord(name, Quantity::Current, c.simulatedCurrent, c.realCurrent),
        CalibrationCurves::segmentRecord(name, Quantity::Voltage, c.simulatedVoltage, c.trueVoltage),
        CalibrationCurves::segmentRecord(name, Quantity::Current, c.simulatedCurrent, c.realCurrent)};
}

const Curve kA{{0, 10}, {10, 50}, {0, 5, 10}, {20, 120, 300}};
const Curve kC{{0, 10}, {5, 45}, {0, 10}, {10, 200}};
// What the user types for a machine, as the tables take it.
const Curve kTyped{{0, 10}, {1, 41}, {0, 10}, {33, 333}};

class TypedPoints : public CalibrationPageTest
{
protected:
    void SetUp() override { openOnAAndC(); }

    // The installation holds A and C, and the screen is opened on it.
    void openOnAAndC()
    {
        host.close();
        host.model = std::make_shared<tesk::velk_scope::MemoryDataModel>();
        Records records;
        for (const auto& [name, curve] : {std::pair{"A", kA}, std::pair{"C", kC}})
            append(records, name, curve);
        for (const auto& [key, list] : records)
            host.model->set(key, list);
        host.open();
    }

    static void append(Records& records, const std::string& name, const Curve& curve)
    {
        records["allWeldingMachineNames"].push_back(name);
        const std::vector<std::string> four = recordsOf(name, curve);
        for (std::size_t i = 0; i < four.size(); ++i)
            records[kMachineKeys[i + 1]].push_back(four[i]);
    }

    // A table's points as the cells show them.
    static Points texts(const std::vector<double>& simulated, const std::vector<double>& real)
    {
        Points points;
        for (std::size_t i = 0; i < simulated.size(); ++i)
            points.emplace_back(QString::number(simulated[i]).toStdString(), QString::number(real[i]).toStdString());
        return points;
    }

    void typeCurve(const Curve& curve)
    {
        typePoints(voltage(), texts(curve.simulatedVoltage, curve.trueVoltage));
        typePoints(current(), texts(curve.simulatedCurrent, curve.realCurrent));
    }

    // Whether the tables show the curve's points, and take typing.
    void expectShown(const Curve& curve, bool editable)
    {
        EXPECT_EQ(shownPoints(voltage()), texts(curve.simulatedVoltage, curve.trueVoltage));
        EXPECT_EQ(shownPoints(current()), texts(curve.simulatedCurrent, curve.realCurrent));
        EXPECT_EQ(host.w<QWidget>("frm_vol_config")->isEnabled(), editable);
    }

    void save() { host.button("pbn_curve_adaptation_save")->click(); }
};

// The two ways the issue found: Save stored the new machine with the points
// of the machine picked in between (A's) or of the one the list fell back to
// after a Delete (C's); now with what was typed for it, the other machines
// as they were.
TEST_F(TypedPoints, SaveStoresTheAddedMachineWithWhatWasTypedForIt)
{
    const struct
    {
        const char* what;
        std::function<void()> between;
        std::string saved; // the new machine's name
        std::function<Records(Records)> others; // what becomes of A and C
    } cases[] = {
        {"another machine picked and renamed",
            [this] {
                machines()->setCurrentText("A");
                ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "B"));
            },
            "Type_1", [](Records records) { return renamed(records, "A", "B"); }},
        {"renamed, then another machine picked and deleted",
            [this] {
                ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "NEW"));
                machines()->setCurrentText("C");
                host.button("pbn_curve_adaptation_delete")->click();
            },
            "NEW",
            [](Records) {
                Records records;
                append(records, "A", kA);
                return records;
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openOnAAndC();
        BoxAnswerer boxes(host.view, "Ok");
        Records expected = c.others(storedMachines(host));
        append(expected, c.saved, kTyped);

        host.button("pbn_curve_adaptation_add")->click();
        typeCurve(kTyped);
        c.between();
        save();
        EXPECT_EQ(boxes.texts.last(), "Data saved successfully");
        EXPECT_EQ(storedMachines(host), expected);
    }
}

// A machine added and one revised each keep what was typed for them while
// the user looks at others, each is saved with its own points, and Save
// asks which to save while both wait and the list shows neither.
TEST_F(TypedPoints, EachMachineAddedOrRevisedKeepsItsPointsUntilSaved)
{
    BoxAnswerer boxes(host.view, "Ok");
    const Curve revisedA{{0, 10}, {10, 50}, {0, 5, 10}, {20, 120, 333}};
    host.button("pbn_curve_adaptation_add")->click();
    typeCurve(kTyped);
    machines()->setCurrentText("A");
    expectShown(kA, false);
    host.button("pbn_revise")->click();
    ASSERT_TRUE(host.enter(cell(current(), 2, 1), "333"));
    machines()->setCurrentText("C");
    expectShown(kC, false);

    const Records stored = storedMachines(host);
    save();
    EXPECT_EQ(
        boxes.texts.last(), "The welding machines \"Type_1\", \"A\" wait for Save: pick the one to save in the list.");
    EXPECT_EQ(storedMachines(host), stored);

    machines()->setCurrentText("A");
    expectShown(revisedA, true);
    save();
    EXPECT_EQ(boxes.texts.last(), "Data saved successfully");
    Records expected;
    append(expected, "C", kC);
    append(expected, "A", revisedA);
    EXPECT_EQ(storedMachines(host), expected);
    EXPECT_EQ(listed(), (QStringList{"C", "A", "Type_1"})) << "the added machine waits on";

    machines()->setCurrentText("Type_1");
    expectShown(kTyped, true);
    save();
    EXPECT_EQ(boxes.texts.last(), "Data saved successfully");
    append(expected, "Type_1", kTyped);
    EXPECT_EQ(storedMachines(host), expected);
    expectShown(kTyped, false);
}

// "Nil" is no machine: Delete asks nothing and leaves a machine added and
// not saved with its points (it was asked to confirm, and the added machine
// and its points were gone). Delete of the added machine itself names it
// and drops it.
TEST_F(CalibrationPageTest, DeleteWithNilSelectedDeletesNothing)
{
    BoxAnswerer boxes(host.view, "Ok");
    host.button("pbn_curve_adaptation_add")->click();
    typePoints(current(), {{"0", "33"}, {"10", "333"}});
    machines()->setCurrentText("Nil");
    host.button("pbn_curve_adaptation_delete")->click();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(listed(), (QStringList{"Nil", "Type_1"}));

    machines()->setCurrentText("Type_1");
    EXPECT_EQ(cell(current(), 1, 1)->text(), "333");
    host.button("pbn_curve_adaptation_delete")->click();
    EXPECT_EQ(boxes.texts, QStringList{"Are you sure you want to delete the welding machine \"Type_1\"?"});
    EXPECT_EQ(listed(), QStringList{"Nil"});
    EXPECT_TRUE(names().empty() || names().front().empty());
}

// A machine whose tables are not stored (files of earlier versions hold
// machines with a voltage curve only) shows none: it showed the points of
// the machine shown before, which Revise and Save then stored as its own.
TEST_F(TypedPoints, AMachineWithoutStoredTablesShowsNoneOfAnothersPoints)
{
    host.close();
    Records records = storedMachines(host);
    records["allWeldingMachineNames"].push_back("V");
    records["weldingMachineVoltageMatching"].push_back(
        CalibrationCurves::segmentRecord("V", Quantity::Voltage, {0, 10}, {10, 40}));
    for (const auto& [key, list] : records)
        host.model->set(key, list);
    host.open();
    BoxAnswerer boxes(host.view, "Ok");

    machines()->setCurrentText("A");
    machines()->setCurrentText("V");
    expectShown({{0, 0}, {0, 0}, {0, 0}, {0, 0}}, false);
    host.button("pbn_revise")->click();
    save();
    EXPECT_EQ(boxes.texts.last(), "Voltage table: The simulated values must increase from row to row.");
    EXPECT_EQ(storedMachines(host), records);
}

} // namespace
