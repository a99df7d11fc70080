// The welding-machine calibration page and the machine selector: adding,
// revising, renaming and deleting user machines, and curves that cannot
// convert.

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <map>
#include <tuple>

#include <gtest/gtest.h>
#include <velk_scope/keypad_dialog.h>

#include "calibration_page_test.h"
#include "installation/process_rows/process_parameter_rows.h"
#include "program_common/weldable_rows.h"
#include "stored_installations/stored_installation.h"

using namespace calibration_page_test;

namespace {

TEST_F(CalibrationPageTest, WithoutMachinesTheListHoldsNil)
{
    EXPECT_EQ(listed(), QStringList{"Nil"});
    EXPECT_FALSE(host.w<QWidget>("frm_vol_config")->isEnabled());
    EXPECT_EQ(voltage()->rowCount(), 2);
}

TEST_F(CalibrationPageTest, AddProposesANameAndSaveStoresIt)
{
    BoxAnswerer boxes(host.view, "Ok");
    host.button("pbn_curve_adaptation_add")->click();
    EXPECT_EQ(listed(), (QStringList{"Nil", "Type_1"}));
    EXPECT_EQ(machines()->currentText(), "Type_1");
    EXPECT_TRUE(host.w<QWidget>("frm_vol_config")->isEnabled());

    addMachine(boxes);
    EXPECT_EQ(names(), std::vector<std::string>{"Type_1"});
    EXPECT_EQ(boxes.texts.last(), "Data saved successfully");
    EXPECT_EQ(listed(), QStringList{"Type_1"});
    EXPECT_FALSE(host.w<QWidget>("frm_vol_config")->isEnabled());
    EXPECT_EQ(current()->rowCount(), 3) << "the stored machine's three points";
    EXPECT_NE(host.combo("cmb_weld_machine_type")->findText("Type_1"), -1);

    host.button("pbn_curve_adaptation_save")->click();
    EXPECT_EQ(boxes.texts.last(), "Name is duplicate, pleasere-enter");
    EXPECT_EQ(names(), std::vector<std::string>{"Type_1"});
}

TEST_F(CalibrationPageTest, SaveWithoutAddOrReviseAsksForAName)
{
    BoxAnswerer boxes(host.view, "Ok");
    host.button("pbn_curve_adaptation_save")->click();
    EXPECT_EQ(boxes.texts, QStringList{"Please enter the name of the welding machine"});
    EXPECT_TRUE(names().empty() || names().front().empty());
}

TEST_F(CalibrationPageTest, ProposalSkipsStoredNames)
{
    host.model->set("allWeldingMachineNames", std::vector<std::string>{"Type_1", "Type_3"});
    host.button("pbn_curve_adaptation_add")->click();
    EXPECT_EQ(machines()->currentText(), "Type_2");
}

TEST_F(CalibrationPageTest, FirstTwoTableRowsCannotBeDeleted)
{
    host.button("pbn_curve_adaptation_add")->click();
    host.button("pbn_voltage_curve_fitting_add")->click();
    for (int row : {1, 0}) {
        voltage()->setCurrentCell(row, 0);
        host.button("pbn_voltage_curve_fitting_delete")->click();
        EXPECT_EQ(voltage()->rowCount(), 3);
    }
    voltage()->setCurrentCell(2, 0);
    host.button("pbn_voltage_curve_fitting_delete")->click();
    EXPECT_EQ(voltage()->rowCount(), 2);
    EXPECT_FALSE(host.enter(cell(voltage(), 0, 0), "1")) << "the first simulated value stays 0";
}

TEST_F(CalibrationPageTest, RenamingKeepsTheStoredCalibrationWithoutSaving)
{
    BoxAnswerer boxes(host.view, "Ok");
    addMachine(boxes);
    const auto before = host.node->obtainCurrentTableInformation("Type_1");

    ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "MIG"));
    EXPECT_EQ(names(), std::vector<std::string>{"MIG"});
    EXPECT_EQ(machines()->currentText(), "MIG");
    auto after = host.node->obtainCurrentTableInformation("MIG");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]);

    // A new screen on the same installation still converts with it.
    host.close();
    host.open();
    host.model->set("weldingMachineType", 5);
    host.model->set("selectWeldingMachineName", std::string("MIG"));
    EXPECT_DOUBLE_EQ(host.node->getActualCurrentToAnalogCurrent(210), 7.5);
}

// Rename opens the text keyboard with the machine's name in it: the
// keyboard says what it asks for. Before, it showed the name and OK alone.
TEST_F(CalibrationPageTest, RenameKeyboardSaysWhatItAsksFor)
{
    BoxAnswerer boxes(host.view, "Ok");
    addMachine(boxes);
    std::unique_ptr<tesk::velk_scope::KeypadDialog> keyboard(host.keyboards->createKeypad(host.button("pbn_rename_2")));
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->entry(), "Type_1");
    keyboard->show();
    QStringList shown;
    for (const QLabel* label : keyboard->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            shown << label->text();
    EXPECT_EQ(shown, QStringList{"New name of the welding machine selected in the list:"});
}

TEST_F(CalibrationPageTest, RenameRefusesATakenName)
{
    BoxAnswerer boxes(host.view, "Ok");
    addMachine(boxes);
    host.button("pbn_curve_adaptation_add")->click();
    host.enter(host.button("pbn_rename_2"), "Type_1");
    EXPECT_EQ(boxes.texts.last(), "Name is duplicate, pleasere-enter");
    EXPECT_EQ(names(), std::vector<std::string>{"Type_1"});
}

TEST_F(CalibrationPageTest, RenamingAnUnsavedMachineRenamesWhatSaveStores)
{
    BoxAnswerer boxes(host.view, "Ok");
    host.button("pbn_curve_adaptation_add")->click();
    ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "MIG"));
    EXPECT_EQ(listed(), (QStringList{"Nil", "MIG"}));
    EXPECT_EQ(machines()->currentText(), "MIG");
    EXPECT_TRUE(names().empty() || names().front().empty()) << "nothing is stored before Save";

    ASSERT_TRUE(host.enter(cell(voltage(), 1, 0), "10"));
    ASSERT_TRUE(host.enter(cell(voltage(), 1, 1), "50"));
    ASSERT_TRUE(host.enter(cell(current(), 1, 0), "10"));
    ASSERT_TRUE(host.enter(cell(current(), 1, 1), "300"));
    host.button("pbn_curve_adaptation_save")->click();
    EXPECT_EQ(boxes.texts.last(), "Data saved successfully");
    EXPECT_EQ(names(), std::vector<std::string>{"MIG"});
}

TEST_F(CalibrationPageTest, RenameAfterDeleteDoesNotBringTheDeletedMachineBack)
{
    BoxAnswerer boxes(host.view, "Ok");
    addMachine(boxes);
    addMachine(boxes);
    host.button("pbn_curve_adaptation_add")->click(); // pending: Type_1, Type_2, Type_3
    machines()->setCurrentText("Type_1");
    host.button("pbn_curve_adaptation_delete")->click();
    ASSERT_EQ(names(), std::vector<std::string>{"Type_2"});

    machines()->setCurrentText("Type_2");
    ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "MIG"));
    EXPECT_EQ(names(), std::vector<std::string>{"MIG"});
    EXPECT_FALSE(listed().contains("Type_1")) << listed().join(',').toStdString();
    EXPECT_EQ(machines()->currentText(), "MIG");
}

// What is typed in the tables is what Save stores, whatever is renamed in
// between. The rename rebuilt the calibration list with its selection slot
// live, which refilled both tables from what was stored: the revised
// machine kept its old point (and the page said "Data saved successfully"),
// a new machine took the renamed one's curve.
TEST_F(CalibrationPageTest, SaveStoresWhatWasTypedWhateverIsRenamedInBetween)
{
    BoxAnswerer boxes(host.view, "Ok");
    addMachine(boxes); // Type_1: current (0, 20), (5, 120), (10, 300)
    ASSERT_EQ(names(), std::vector<std::string>{"Type_1"});
    const Records before = storedMachines(host);

    {
        SCOPED_TRACE("revised, then renamed");
        host.button("pbn_revise")->click();
        ASSERT_TRUE(host.enter(cell(current(), 2, 1), "333"));
        ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "M2"));
        EXPECT_EQ(cell(current(), 2, 1)->text().toStdString(), "333") << "the rename brought the stored point back";
        host.button("pbn_curve_adaptation_save")->click();
        EXPECT_EQ(boxes.texts.last(), "Data saved successfully");
        Records expected = renamed(before, "Type_1", "M2");
        expected["currentTableData"]
            = {"Welding_machine_name:M2/simulated_current:0/real_current:20/simulated_current:5/real_current:120/"
               "simulated_current:10/real_current:333/"};
        expected["weldingMachineCurrentMatching"] = {"Welding_machine_name:M2/maximum_welding_current:333/"
                                                     "min:20/max:120/k:20/b:20/min:120.01/max:333/k:42.6/b:-93/"};
        EXPECT_EQ(storedMachines(host), expected);
    }
    {
        SCOPED_TRACE("added, and another machine renamed");
        const Records stored = storedMachines(host);
        host.button("pbn_curve_adaptation_add")->click(); // pending: M2, Type_1
        typePoints(voltage(), {{"0", "10"}, {"10", "50"}});
        typePoints(current(), {{"0", "33"}, {"5", "133"}, {"10", "433"}});
        machines()->setCurrentText("M2");
        ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "B"));
        host.button("pbn_curve_adaptation_save")->click();
        EXPECT_EQ(boxes.texts.last(), "Data saved successfully");
        const Records after = storedMachines(host);
        EXPECT_EQ(after.at("allWeldingMachineNames"), (std::vector<std::string>{"B", "Type_1"}));
        EXPECT_EQ(after.at("currentTableData"),
            (std::vector<std::string>{renamed(stored, "M2", "B").at("currentTableData").front(),
                "Welding_machine_name:Type_1/simulated_current:0/real_current:33/simulated_current:5/"
                "real_current:133/simulated_current:10/real_current:433/"}));
        EXPECT_EQ(after.at("weldingMachineCurrentMatching").front(),
            renamed(stored, "M2", "B").at("weldingMachineCurrentMatching").front())
            << "the renamed machine keeps its curve";
    }
}

// Deleting a machine leaves every other machine as stored, also one without
// a record of some kind (files of earlier versions hold machines with a
// voltage curve only). When the machine deleted last left no current curve
// behind, all five lists went back to empty, the others' names, tables and
// curves with them.
TEST(MachineDeletion, DeletingAMachineLeavesTheOthersAsStored)
{
    const std::string aTables[] = {"Welding_machine_name:A/simulated_voltage:0/true_voltage:0/"
                                   "simulated_voltage:10/true_voltage:50/",
        "Welding_machine_name:A/simulated_current:0/real_current:0/simulated_current:10/real_current:200/"};
    const std::string aSegments[] = {"Welding_machine_name:A/maximum_welding_voltage:50/min:0/max:50/k:5/b:0/",
        "Welding_machine_name:A/maximum_welding_current:200/min:0/max:200/k:20/b:0/"};
    const std::string bVoltageTable = "Welding_machine_name:B/simulated_voltage:0/true_voltage:10/"
                                      "simulated_voltage:10/true_voltage:40/";
    const std::string bVoltageSegments = "Welding_machine_name:B/maximum_welding_voltage:40/min:10/max:40/k:3/b:10/";
    // A: every record; B: its voltage curve only.
    const Records stored{{"allWeldingMachineNames", {"A", "B"}}, {"voltageTableData", {aTables[0], bVoltageTable}},
        {"currentTableData", {aTables[1]}}, {"weldingMachineVoltageMatching", {aSegments[0], bVoltageSegments}},
        {"weldingMachineCurrentMatching", {aSegments[1]}}};
    const std::vector<std::string> none{""};
    const struct
    {
        const char* deleted;
        Records left;
    } cases[] = {
        {"A",
            {{"allWeldingMachineNames", {"B"}}, {"voltageTableData", {bVoltageTable}}, {"currentTableData", none},
                {"weldingMachineVoltageMatching", {bVoltageSegments}}, {"weldingMachineCurrentMatching", none}}},
        {"B",
            {{"allWeldingMachineNames", {"A"}}, {"voltageTableData", {aTables[0]}}, {"currentTableData", {aTables[1]}},
                {"weldingMachineVoltageMatching", {aSegments[0]}}, {"weldingMachineCurrentMatching", {aSegments[1]}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        ViewHost host;
        for (const auto& [key, list] : stored)
            host.model->set(key, list);
        host.open();
        BoxAnswerer boxes(host.view, "Ok");
        host.combo("cmb_list_of_arc_welding_machines")->setCurrentText(c.deleted);
        host.button("pbn_curve_adaptation_delete")->click();
        EXPECT_EQ(storedMachines(host), c.left);
        EXPECT_EQ(host.combo("cmb_list_of_arc_welding_machines")->itemText(0).toStdString(),
            c.left.at("allWeldingMachineNames").front());
    }
}

// A stored table of one point (files of earlier versions, or edited by
// hand) shows one row. Deleting its machine set the cells of the second row
// of the two empty ones on a table that had only one: they went to no row
// (LeakSanitizer reported them), and the table kept one row.
TEST(MachineDeletion, AfterDeletingAMachineWhoseTableHasOnePointBothTablesHoldTwoEmptyRows)
{
    ViewHost host;
    host.model->set("allWeldingMachineNames", std::vector<std::string>{"One"});
    host.model->set("voltageTableData",
        std::vector<std::string>{"Welding_machine_name:One/simulated_voltage:0/true_voltage:10/"
                                 "simulated_voltage:10/true_voltage:40/"});
    host.model->set("currentTableData",
        std::vector<std::string>{"Welding_machine_name:One/simulated_current:0/real_current:20/"});
    host.open();
    auto* current = host.w<QTableWidget>("tbw_current_fitting");
    ASSERT_EQ(current->rowCount(), 1);

    BoxAnswerer boxes(host.view, "Ok");
    host.button("pbn_curve_adaptation_delete")->click();
    EXPECT_EQ(host.model->get("allWeldingMachineNames", std::vector<std::string>{}), std::vector<std::string>{""});
    for (auto* table : {host.w<QTableWidget>("tbw_voltage_fitting"), current}) {
        SCOPED_TRACE(table->objectName().toStdString());
        ASSERT_EQ(table->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                QWidget* cell = table->cellWidget(row, column);
                ASSERT_NE(cell, nullptr) << row << ", " << column;
                EXPECT_EQ(cell->findChild<QLineEdit*>()->text(), "0");
            }
        }
    }
}

TEST_F(CalibrationPageTest, DeleteAsksFirst)
{
    {
        BoxAnswerer boxes(host.view, "Ok");
        addMachine(boxes);
    }
    {
        BoxAnswerer boxes(host.view, "Cancel");
        host.button("pbn_curve_adaptation_delete")->click();
        EXPECT_EQ(boxes.texts.last(), "Are you sure you want to delete the welding machine \"Type_1\"?");
        EXPECT_EQ(names(), std::vector<std::string>{"Type_1"});
    }
    BoxAnswerer boxes(host.view, "Ok");
    host.button("pbn_curve_adaptation_delete")->click();
    EXPECT_TRUE(names().empty() || names().front().empty());
    EXPECT_EQ(listed(), QStringList{"Nil"});
    EXPECT_EQ(current()->rowCount(), 2);
}

TEST_F(CalibrationPageTest, ScreenClosedWhileTheDeleteBoxIsOpen)
{
    {
        BoxAnswerer boxes(host.view, "Ok");
        addMachine(boxes);
    }
    BoxAnswerer boxes(host.view, "Ok");
    boxes.beforeAnswer = [this]() { host.close(); };
    host.button("pbn_curve_adaptation_delete")->click();
    // Back from the waiting slot of a destroyed screen: nothing may be touched or deleted.
    EXPECT_EQ(host.view, nullptr);
    EXPECT_EQ(
        host.model->get("allWeldingMachineNames", std::vector<std::string>{}), std::vector<std::string>{"Type_1"});
}

TEST_F(CalibrationPageTest, ReviseAndSaveMovesTheMachineToTheEnd)
{
    BoxAnswerer boxes(host.view, "Ok");
    addMachine(boxes);
    addMachine(boxes);
    ASSERT_EQ(names(), (std::vector<std::string>{"Type_1", "Type_2"}));
    machines()->setCurrentText("Type_1");
    host.button("pbn_revise")->click();
    ASSERT_TRUE(host.enter(cell(voltage(), 1, 1), "40"));
    host.button("pbn_curve_adaptation_save")->click();
    EXPECT_EQ(names(), (std::vector<std::string>{"Type_2", "Type_1"}));
    EXPECT_EQ(boxes.texts.last(), "Data saved successfully");
}

TEST_F(CalibrationPageTest, AFlatCurveIsRefusedAndNothingIsStored)
{
    BoxAnswerer boxes(host.view, "Ok");
    host.button("pbn_curve_adaptation_add")->click();
    ASSERT_TRUE(host.enter(cell(voltage(), 1, 0), "10"));
    ASSERT_TRUE(host.enter(cell(voltage(), 1, 1), "50"));
    ASSERT_TRUE(host.enter(cell(current(), 0, 1), "100"));
    ASSERT_TRUE(host.enter(cell(current(), 1, 0), "10"));
    ASSERT_TRUE(host.enter(cell(current(), 1, 1), "100"));
    EXPECT_FALSE(host.enter(cell(current(), 1, 1), "")) << "an empty cell would be saved as 0";
    host.button("pbn_curve_adaptation_save")->click();
    EXPECT_EQ(boxes.texts, QStringList{"Current table: The real values must increase from row to row."});
    EXPECT_TRUE(names().empty() || names().front().empty());
    EXPECT_FALSE(host.model->isSet("weldingMachineCurrentMatching"));
}

// The selector shows the machine whose curve converts and the key holds its
// place, after Revise (which moves the machine to the end) and Delete, and
// again when the screen is opened anew. Type_1 converts 50 A to 5, Type_2
// to 2.5, Type_1 revised to 3.33.
TEST(MachineSelection, SelectorKeyAndConversionAgreeAfterReviseAndDelete)
{
    struct Case
    {
        const char* what;
        const char* selected;
        const char* revised; // empty: none
        const char* deleted; // empty: none
        const char* shown; // the selector's text and the stored name
        short type;
        double analog;
    };
    const Case cases[] = {
        {"revise the selected machine", "Type_1", "Type_1", "", "Type_1", 6, 50.0 / 15},
        {"revise the machine before the selected one", "Type_2", "Type_1", "", "Type_2", 5, 2.5},
        {"delete the selected machine", "Type_1", "", "Type_1", "", -1, 0},
        {"delete the machine before the selected one", "Type_2", "", "Type_1", "Type_2", 5, 2.5},
        {"delete another machine", "Type_1", "", "Type_2", "Type_1", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewHost host;
        host.open();
        QComboBox* machines = host.combo("cmb_list_of_arc_welding_machines");
        {
            BoxAnswerer boxes(host.view, "Ok");
            for (const char* highest : {"100", "200"}) {
                host.button("pbn_curve_adaptation_add")->click();
                saveMachineWithCurrentUpTo(host, highest);
            }
            if (*c.revised) {
                machines->setCurrentText(c.revised);
                host.combo("cmb_weld_machine_type")->setCurrentText(c.selected);
                host.button("pbn_revise")->click();
                saveMachineWithCurrentUpTo(host, "150");
                ASSERT_EQ(boxes.texts.last(), "Data saved successfully");
            }
            if (*c.deleted) {
                host.combo("cmb_weld_machine_type")->setCurrentText(c.selected);
                machines->setCurrentText(c.deleted);
                host.button("pbn_curve_adaptation_delete")->click();
            }
        }
        for (const char* when : {"after the change", "opened anew"}) {
            SCOPED_TRACE(when);
            if (std::string(when) == "opened anew") {
                host.close();
                host.open();
            }
            EXPECT_EQ(host.combo("cmb_weld_machine_type")->currentText(), c.shown);
            EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string("unset")), c.shown);
            EXPECT_EQ(host.model->get("weldingMachineType", 0), c.type);
            EXPECT_NEAR(host.node->getActualCurrentToAnalogCurrent(50), c.analog, 1e-4);
        }
    }
}

// An installation that stores no machine name (a new one, the seam
// example) has the key alone: the selector shows the key's built-in
// machine, which converts, before and after Save of a calibrated machine
// and when opened anew; the direct driver's place ("AOTAI"), which the
// installation drives by its name alone, and a calibrated machine's place
// without a name show none and convert nothing. Save stores the machine
// and nothing else: before, it left the selector blank while "Atsen 350"
// converted, and it rewrote a calibrated machine's place to -1 and stored
// an empty name (which weld_agent was sent, and then drove no welder).
TEST(MachineSelection, WithoutAStoredNameTheKeysMachineStaysSelected)
{
    const struct
    {
        short type;
        const char* shown; // empty: none
        int place;
    } cases[] = {{0, "Atsen 350", 0}, {2, "OTC DM 350", 2}, {3, "", -1}, {4, "Ehave2", 4}, {5, "", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ViewHost host;
        host.model->set("weldingMachineType", int(c.type));
        host.open();
        const double analog = host.node->getActualCurrentToAnalogCurrent(50);
        const nlohmann::json stored = storedBesideMachines(host);
        const auto expectTheKeysMachine = [&](const char* when) {
            SCOPED_TRACE(when);
            const QComboBox* selector = host.combo("cmb_weld_machine_type");
            EXPECT_EQ(selector->currentIndex(), c.place);
            EXPECT_EQ(selector->currentText(), c.shown);
            EXPECT_EQ(storedBesideMachines(host), stored);
            EXPECT_FALSE(host.model->isSet("selectWeldingMachineName"));
            EXPECT_DOUBLE_EQ(host.node->getActualCurrentToAnalogCurrent(50), analog);
        };
        expectTheKeysMachine("opened");
        BoxAnswerer boxes(host.view, "Ok");
        host.button("pbn_curve_adaptation_add")->click();
        saveMachineWithCurrentUpTo(host, "100");
        ASSERT_EQ(boxes.texts.last(), "Data saved successfully");
        expectTheKeysMachine("after Save");
        host.close();
        host.open();
        expectTheKeysMachine("opened anew");
    }
}

// The versions before left the key at the selected machine's former place
// after Revise (which moved it to the end) and after deleting a machine
// listed before it: opened, the key takes the place of the name, whose
// curve converts, and the selector shows it. A calibrated machine under a
// built-in machine's name (earlier renames let it in) keeps its curve where
// the key points at it or stands apart from both; where the key points at
// the built-in machine, that one stays selected. A stored name a user takes
// for a built-in machine's (its case or its spaces apart, a run of them
// inside it too) is that machine, and the name takes its spelling: before,
// no machine was selected and every set-point was refused. A calibrated
// machine of exactly that name keeps the selection, and the calibration page
// names it.
TEST(MachineSelection, AStoredKeyApartFromTheSelectedNameIsAlignedWhenOpened)
{
    // A (current (0, 0 A) to (10, 100 A)) renamed "OTC DM 350", selected at `type`.
    const auto calibratedDm350 = [](int type) {
        return [type](nlohmann::json& data) {
            stored_installation::renamed("A", "OTC DM 350")(data);
            data["weldingMachineType"]["value"] = type;
        };
    };
    // A renamed `calibrated`, and `name` selected at `type`.
    const auto selected = [](const char* calibrated, const char* name, int type) {
        return [=](nlohmann::json& data) {
            stored_installation::renamed("A", calibrated)(data);
            data["selectWeldingMachineName"]["value"] = name;
            data["weldingMachineType"]["value"] = type;
        };
    };
    const struct
    {
        const char* file;
        stored_installation::Edit edit;
        const char* shown;
        short type;
        double analog; // of 50 A
        const char* fault = nullptr; // the calibration page's, where it matters
    } cases[] = {
        {"revised_machine_apart_from_its_place.json", nullptr, "A", 6, 5.0},
        {"machine_before_the_selected_deleted.json", nullptr, "B", 5, 2.5},
        {"flat_current_curve.json", nullptr, "Flat", 5, 1.5},
        {"revised_machine_apart_from_its_place.json", calibratedDm350(6), "OTC DM 350", 6, 5.0},
        {"revised_machine_apart_from_its_place.json", calibratedDm350(0), "OTC DM 350", 6, 5.0},
        {"revised_machine_apart_from_its_place.json", calibratedDm350(2), "OTC DM 350", 2, 20.0 / 37},
        {"revised_machine_apart_from_its_place.json", selected("A", "otc dm 350", 2), "OTC DM 350", 2, 20.0 / 37, ""},
        {"revised_machine_apart_from_its_place.json", selected("A", " OTC  DM 350 ", 5), "OTC DM 350", 2, 20.0 / 37,
            ""},
        {"revised_machine_apart_from_its_place.json", selected("otc dm 350", "otc dm 350", 6), "otc dm 350", 6, 5.0,
            "The welding machine \"otc dm 350\" differs from \"OTC DM 350\", the name of a built-in welding "
            "machine, only in case or spaces, so Weld Machine Type lists two machines a user takes for one. Rename "
            "the machine."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", type " + std::to_string(c.type));
        ViewHost host;
        nlohmann::json data = stored_installation::read(c.file)["data"];
        if (c.edit)
            c.edit(data);
        host.model->loadJson(data);
        host.open();
        EXPECT_EQ(host.combo("cmb_weld_machine_type")->currentIndex(), c.type);
        EXPECT_EQ(host.combo("cmb_weld_machine_type")->currentText(), c.shown);
        EXPECT_EQ(host.model->get("weldingMachineType", 0), c.type);
        EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), c.shown);
        EXPECT_NEAR(host.node->getActualCurrentToAnalogCurrent(50), c.analog, 1e-9);
        if (c.fault) {
            EXPECT_EQ(host.w<QLabel>("lbl_calibration_faults")->text().toStdString(), c.fault);
        }
    }
}

// A calibrated machine never takes a built-in machine's name: the selector
// would list two machines of it, and show the built-in one for the user's.
TEST_F(CalibrationPageTest, RenameToABuiltInMachineNameIsRefused)
{
    BoxAnswerer boxes(host.view, "Ok");
    addMachine(boxes); // Type_1, stored
    host.button("pbn_curve_adaptation_add")->click(); // Type_2, not saved
    const Records before = storedMachines(host);
    for (const char* machine : {"Type_1", "Type_2"}) {
        for (const char* builtIn : {"Atsen 350", "OTC CPVE 500", "OTC DM 350", "AOTAI", "Ehave2"}) {
            SCOPED_TRACE(std::string(machine) + " to " + builtIn);
            machines()->setCurrentText(machine);
            ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), builtIn));
            EXPECT_EQ(boxes.texts.last().toStdString(),
                std::string("\"") + builtIn
                    + "\" is the name of a built-in welding machine under Weld Machine Type: enter another name.");
            EXPECT_EQ(listed(), (QStringList{"Type_1", "Type_2"}));
            EXPECT_EQ(storedMachines(host), before);
        }
    }
    // A name that differs from a built-in one only in case or in its spaces
    // (around it, or a run of them inside it) reads as that machine: it was
    // taken, where the name itself was refused, and "Atsen  350" was listed
    // beside "Atsen 350".
    const struct
    {
        const char* typed;
        const char* builtIn;
    } alike[] = {{"Atsen 350 ", "Atsen 350"}, {" AOTAI", "AOTAI"}, {"atsen 350", "Atsen 350"}, {"\tEHAVE2\t", "Ehave2"},
        {"otc dm 350", "OTC DM 350"}, {"Atsen  350", "Atsen 350"}, {" otc  CPVE   500 ", "OTC CPVE 500"}};
    for (const auto& c : alike) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        machines()->setCurrentText("Type_1");
        ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), c.typed));
        EXPECT_EQ(boxes.texts.last().toStdString(),
            std::string("\"") + c.typed + "\" differs from \"" + c.builtIn
                + "\", the name of a built-in welding machine under Weld Machine Type, only in case or spaces: enter "
                  "another name.");
        EXPECT_EQ(listed(), (QStringList{"Type_1", "Type_2"}));
        EXPECT_EQ(storedMachines(host), before);
        EXPECT_FALSE(host.node->renameWeldingMachine("Type_1", c.typed));
    }
    // A name that holds a built-in one and more is a name of its own, and
    // so is one whose words the spaces no longer part.
    machines()->setCurrentText("Type_1");
    ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "AOTAI 2"));
    EXPECT_EQ(listed(), (QStringList{"AOTAI 2", "Type_2"}));
    machines()->setCurrentText("Type_2");
    ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "Atsen350"));
    EXPECT_EQ(listed(), (QStringList{"AOTAI 2", "Atsen350"}));
}

// Files of earlier versions may hold a calibrated machine under a built-in
// machine's name. The calibration page names it, to be renamed; until then
// the selector keeps the machine the key points at through Save and Rename
// (it showed the built-in one, whose formula then converted), and renaming
// the calibrated machine takes the selection along only when it is the one
// selected.
TEST(MachineSelection, ACalibratedMachineUnderABuiltInNameKeepsItsPlaceUntilRenamed)
{
    const struct
    {
        short type; // where the key points: the calibrated machine (6) or the built-in one (2)
        const char* selectedAfterRename;
        double analog; // of 50 A, throughout
    } cases[] = {{6, "Mine", 5.0}, {2, "OTC DM 350", 20.0 / 37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ViewHost host;
        nlohmann::json data = stored_installation::read("revised_machine_apart_from_its_place.json")["data"];
        stored_installation::renamed("A", "OTC DM 350")(data);
        data["weldingMachineType"]["value"] = c.type;
        host.model->loadJson(data);
        host.open();
        QComboBox* selector = host.combo("cmb_weld_machine_type");
        QLabel* faults = host.w<QLabel>("lbl_calibration_faults");
        EXPECT_EQ(faults->text().toStdString(),
            "The welding machine \"OTC DM 350\" bears the name of a built-in machine, so Weld Machine Type lists two "
            "machines of that name. Rename the machine.");

        BoxAnswerer boxes(host.view, "Ok");
        host.button("pbn_curve_adaptation_add")->click();
        saveMachineWithCurrentUpTo(host, "100");
        ASSERT_EQ(boxes.texts.last(), "Data saved successfully");
        EXPECT_EQ(selector->currentIndex(), c.type);
        EXPECT_EQ(host.model->get("weldingMachineType", 0), c.type);
        EXPECT_NEAR(host.node->getActualCurrentToAnalogCurrent(50), c.analog, 1e-9);

        host.combo("cmb_list_of_arc_welding_machines")->setCurrentText("OTC DM 350");
        ASSERT_TRUE(host.enter(host.button("pbn_rename_2"), "Mine"));
        EXPECT_EQ(selector->currentIndex(), c.type);
        EXPECT_EQ(selector->currentText(), c.selectedAfterRename);
        EXPECT_EQ(host.model->get("weldingMachineType", 0), c.type);
        EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), c.selectedAfterRename);
        EXPECT_NEAR(host.node->getActualCurrentToAnalogCurrent(50), c.analog, 1e-9);
        EXPECT_TRUE(faults->isHidden());
    }
}

// A selected name the installation holds no machine of leaves none shown,
// not another machine in its place; the name stays, and set-points are
// refused naming it.
// Saving another machine keeps that name too: it was not edited.
TEST(MachineSelection, AStoredNameOfNoMachineLeavesTheSelectorEmpty)
{
    ViewHost host;
    host.model->loadJson(stored_installation::read("machine_before_the_selected_deleted.json")["data"]);
    host.model->set("selectWeldingMachineName", std::string("A"));
    host.model->set("weldingMachineType", 5);
    host.open();
    for (const char* when : {"opened", "after Save of another machine"}) {
        SCOPED_TRACE(when);
        if (std::string(when) != "opened") {
            BoxAnswerer boxes(host.view, "Ok");
            host.button("pbn_curve_adaptation_add")->click();
            saveMachineWithCurrentUpTo(host, "100");
            ASSERT_EQ(boxes.texts.last(), "Data saved successfully");
        }
        EXPECT_EQ(host.combo("cmb_weld_machine_type")->currentIndex(), -1);
        EXPECT_EQ(host.model->get("weldingMachineType", 0), -1);
        EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), "A");
    }
}

// Curves saved by the versions before that give no set-point somewhere, or
// whose records cannot be read (a slope "inf"; a name holding "/", which
// ends the name in its records), do not keep the installation from opening:
// they are named on the calibration page, to be revised or deleted, and
// deleting a machine takes its records with it.
TEST_F(CalibrationPageTest, NamesTheStoredCurvesThatCannotConvertUntilTheyAreGone)
{
    struct Case
    {
        const char* what;
        std::function<nlohmann::json()> data;
        const char* named;
        std::vector<std::string> machines;
    };
    const Case cases[] = {
        {"curves that do not rise",
            [] {
                nlohmann::json data = stored_installation::read("flat_current_curve.json")["data"];
                const nlohmann::json falling = stored_installation::read("falling_current_curve.json")["data"];
                for (const char* key : {"allWeldingMachineNames", "voltageTableData", "currentTableData",
                         "weldingMachineVoltageMatching", "weldingMachineCurrentMatching"})
                    data[key]["value"].push_back(falling[key]["value"][0]);
                data["allWeldingMachineNames"]["value"].push_back("One");
                data["weldingMachineVoltageMatching"]["value"].push_back(
                    "Welding_machine_name:One/maximum_welding_voltage:40/");
                return data;
            },
            "The current curve of \"Flat\" does not rise from point 2 to point 3 (120 A to 120 A): a set-point there "
            "cannot be converted. Revise or delete the machine.\n"
            "The current curve of \"Falling\" does not rise from point 2 to point 3 (300 A to 250 A): a set-point "
            "there cannot be converted. Revise or delete the machine.\n"
            "The voltage curve of \"One\" has fewer than two points: it converts no set-point. Revise or delete the "
            "machine.",
            {"Flat", "Falling", "One"}},
        {"records that cannot be read",
            [] {
                nlohmann::json data = stored_installation::read("two_machines_saved_by_8aa089d.json")["data"];
                stored_installation::infiniteSlopeOf("Type_2", 1)(data);
                stored_installation::renamed("Type_1", "A/B")(data);
                return data;
            },
            "The welding machine \"A/B\" cannot be used: its name holds \"/\", which ends a name in the stored "
            "records, so that they are read as another machine's. Rename or delete the machine.\n"
            "The current curve of \"Type_2\" cannot be read: its segment 1 holds the slope k \"inf\", which is not a "
            "number. It converts no set-point. Revise or delete the machine.",
            {"A/B", "Type_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.close();
        host.model->loadJson(c.data());
        host.open();
        QLabel* faults = host.w<QLabel>("lbl_calibration_faults");
        EXPECT_EQ(faults->text().toStdString(), c.named);
        EXPECT_FALSE(faults->isHidden());

        BoxAnswerer boxes(host.view, "Ok");
        for (const std::string& machine : c.machines) {
            machines()->setCurrentText(QString::fromStdString(machine));
            host.button("pbn_curve_adaptation_delete")->click();
        }
        EXPECT_EQ(faults->text(), "");
        EXPECT_TRUE(faults->isHidden());
        for (const char* key : {"voltageTableData", "currentTableData", "weldingMachineVoltageMatching",
                 "weldingMachineCurrentMatching"}) {
            for (const std::string& record : host.model->get(key, std::vector<std::string>{})) {
                for (const std::string& machine : c.machines)
                    EXPECT_NE(record.rfind("Welding_machine_name:" + machine + "/", 0), 0u) << key << ": " << record;
            }
        }
    }
}

TEST_F(CalibrationPageTest, SelectingAMachineTypeStoresItsPositionAndName)
{
    host.combo("cmb_weld_machine_type")->setCurrentIndex(2);
    EXPECT_EQ(host.model->get("weldingMachineType", 0), 2);
    EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), "OTC DM 350");
}

} // namespace
