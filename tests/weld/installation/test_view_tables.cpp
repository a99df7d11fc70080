// The process-parameter table and the welding-machine calibration page.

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

#include "installation/process_parameter_rows.h"
#include "program_common/weldable_rows.h"
#include "stored_installations/stored_installation.h"
#include "support/decimal_comma_locale.h"
#include "test_view_host.h"
#include "widgets/message_box.h"

using namespace view_test;

namespace {

// Answers every message box the screen opens with the button of the given
// text, and remembers what the boxes said.
class BoxAnswerer
{
public:
    BoxAnswerer(QWidget* screen, QString answer)
        : m_screen(screen)
        , m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { answerOpenBoxes(); });
        m_timer.start(10);
    }
    QStringList texts;
    std::function<void()> beforeAnswer;

private:
    void answerOpenBoxes()
    {
        if (!m_screen)
            return;
        for (MessageBox* box : m_screen->findChildren<MessageBox*>()) {
            if (!box->isVisible() || m_answered.contains(box))
                continue;
            m_answered << box;
            texts << box->getText();
            if (beforeAnswer) {
                beforeAnswer();
                return;
            }
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (m_answer.isEmpty() || button->text() == m_answer) {
                    button->click();
                    break;
                }
            }
        }
    }

    QPointer<QWidget> m_screen;
    QString m_answer;
    QTimer m_timer;
    QList<QPointer<MessageBox>> m_answered;
};

class ProcessTableTest : public ::testing::Test
{
protected:
    QTableWidget* table() const { return host.w<QTableWidget>("tbw_craft_param"); }
    QLineEdit* cell(int row, int column) const { return table()->cellWidget(row, column)->findChild<QLineEdit*>(); }
    QAbstractButton* defaultBox(int row) const { return table()->cellWidget(row, 0)->findChild<QAbstractButton*>(); }
    std::vector<int> ids() const { return host.model->get("processParameterId", std::vector<int>{}); }
    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            host.button("pb_add")->click();
    }
    void selectRow(int row) { table()->setCurrentCell(row, 1); }

    ViewHost host;
};

TEST_F(ProcessTableTest, DefaultStorageShowsNoRow)
{
    host.open();
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_EQ(table()->columnCount(), 16);
}

TEST_F(ProcessTableTest, AddTakesTheSmallestFreeIdentifier)
{
    struct Case
    {
        std::vector<int> stored;
        int expected;
    };
    for (const Case& c : {Case{{}, 1}, Case{{1, 2, 3}, 4}, Case{{2, 3}, 1}, Case{{1, 3}, 2}}) {
        ViewHost h;
        // The rows the ids name: an id list without its rows is refused.
        std::vector<std::string> rows;
        for (const int id : c.stored)
            rows.push_back(ProcessParameterRows::formatArc(weldable_rows::arcRow(id)));
        h.model->set("processParameters", rows);
        h.model->set("processParameterId", c.stored);
        h.open();
        h.button("pb_add")->click();
        const auto stored = h.model->get("processParameterId", std::vector<int>{});
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.back(), c.expected);
    }
}

TEST_F(ProcessTableTest, AddedRowIsStoredInTheRowTextForm)
{
    host.open();
    addRows(1);
    const auto rows = host.model->get("processParameters", std::vector<std::string>{});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("ID:1.000000/plate_thickness:6.000000/craft_speed:10.000000/craft_current:180.000000/"
                            "craft_voltage:30.000000/craft_weave:0.000000/craft_frequency:1.000000/",
                  0),
        0u)
        << rows[0];
    EXPECT_EQ(rows[0].substr(rows[0].size() - 38), "craft_arc_extinguishing_time:0.000000/");
}

TEST_F(ProcessTableTest, EditsSaveTheWholeTableAndSurviveReopening)
{
    host.open();
    addRows(2);
    ASSERT_TRUE(host.enter(cell(0, 1), "7"));
    EXPECT_EQ(ids(), (std::vector<int>{7, 2}));
    ASSERT_TRUE(host.enter(cell(1, 4), "200"));
    table()->cellWidget(1, 6)->findChild<QComboBox*>()->setCurrentIndex(3);

    host.node->openView();
    ASSERT_EQ(table()->rowCount(), 2);
    EXPECT_EQ(cell(0, 1)->text(), "7");
    EXPECT_EQ(cell(1, 4)->text(), "200");
    EXPECT_EQ(table()->cellWidget(1, 6)->findChild<QComboBox*>()->currentIndex(), 3);
    const auto rows = host.node->getCraftParam();
    ASSERT_EQ(rows.count(2), 1u);
    EXPECT_EQ(rows.at(2).craft_weave, 3);
}

TEST_F(ProcessTableTest, CellKeyboardsCheckTheirRanges)
{
    host.open();
    addRows(1);
    struct Entry
    {
        int column;
        const char* text;
        bool accepted;
    };
    // Speed and weave frequency 0 would stop the run mid-seam.
    for (const Entry& e : {Entry{1, "0", false}, Entry{1, "100", true}, Entry{3, "0", false}, Entry{3, "1", true},
             Entry{3, "1000", true}, Entry{4, "551", false}, Entry{5, "-55", true}, Entry{7, "0", false},
             Entry{7, "1", true}, Entry{7, "101", false}, Entry{13, "50", true}, Entry{13, "51", false},
             Entry{14, "351", false}, Entry{15, "2000", true}}) {
        EXPECT_EQ(host.enter(cell(0, e.column), e.text), e.accepted) << e.column << " " << e.text;
    }
    EXPECT_FALSE(host.enter(cell(0, 7), "0"));
    EXPECT_EQ(host.keyboards->lastMessage(), "Error: The value is between 1 and 100.");
}

// weld_agent takes 0 to 50 V and whole amperes up to 550 A: in the device
// form the voltage cells take no more, whatever the table or the
// configuration file would allow; the form in force at the entry counts.
TEST_F(ProcessTableTest, VoltageCellsTakeWhatTheWelderFormTakes)
{
    host.open();
    addRows(1);
    struct Entry
    {
        short communication;
        int column;
        const char* text;
        bool accepted;
    };
    for (const Entry& e : {Entry{1, 5, "50", true}, Entry{1, 5, "51", false}, Entry{1, 5, "-1", false},
             Entry{1, 5, "0", true}, Entry{1, 13, "51", false}, Entry{1, 4, "550", true}, Entry{1, 4, "551", false},
             Entry{0, 5, "53", true}, Entry{0, 5, "-55", true}, Entry{2, 5, "53", false}}) {
        host.node->communicationTypeIndex = e.communication;
        EXPECT_EQ(host.enter(cell(0, e.column), e.text), e.accepted)
            << "form " << e.communication << ", column " << e.column << ": " << e.text;
    }
    host.node->communicationTypeIndex = 1;
    EXPECT_FALSE(host.enter(cell(0, 5), "51"));
    EXPECT_EQ(host.keyboards->lastMessage(), "Error: The value is between 0 and 50.");
    EXPECT_EQ(cell(0, 5)->text(), "-55") << "a refused entry leaves the cell as it was";
}

TEST(ProcessTableLimits, ArcEndCellsFollowTheConfigurationFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("config");
    QFile file(dir.filePath("config/welding_configuration.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[[welding_configuration]]\nmaximum_welding_current=300\nmaximum_welding_voltage=0\n");
    file.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ViewHost host; // the screen reads the file once, when it is made
    host.open();
    QDir::setCurrent(previous);

    host.button("pb_add")->click();
    QTableWidget* table = host.w<QTableWidget>("tbw_craft_param");
    const auto cell = [table](int column) { return table->cellWidget(0, column)->findChild<QLineEdit*>(); };
    EXPECT_TRUE(host.enter(cell(14), "300"));
    EXPECT_FALSE(host.enter(cell(14), "301"));
    EXPECT_TRUE(host.enter(cell(13), "50")) << "a limit of 0 stands for the default 50 V";
    EXPECT_FALSE(host.enter(cell(13), "51"));
}

// A configuration file may allow more than any welder form takes: the cells
// stop at what the welder can be given, so the table never stores a row
// that a later load would refuse.
TEST(ProcessTableLimits, ConfiguredMaximaStopAtWhatTheWelderTakes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("config");
    QFile file(dir.filePath("config/welding_configuration.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[[welding_configuration]]\nmaximum_welding_current=600\nmaximum_welding_voltage=60\n");
    file.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ViewHost host;
    host.open();
    QDir::setCurrent(previous);

    host.button("pb_add")->click();
    QTableWidget* table = host.w<QTableWidget>("tbw_craft_param");
    const auto cell = [table](int column) { return table->cellWidget(0, column)->findChild<QLineEdit*>(); };
    EXPECT_TRUE(host.enter(cell(14), "550"));
    EXPECT_FALSE(host.enter(cell(14), "551"));
    EXPECT_TRUE(host.enter(cell(13), "55"));
    EXPECT_FALSE(host.enter(cell(13), "56"));
    host.node->communicationTypeIndex = 1;
    EXPECT_FALSE(host.enter(cell(13), "51"));
    EXPECT_TRUE(host.enter(cell(13), "50"));
}

TEST_F(ProcessTableTest, IdentifierOfAnotherRowIsRefused)
{
    host.open();
    addRows(2);
    EXPECT_FALSE(host.enter(cell(0, 1), "2"));
    EXPECT_EQ(host.keyboards->lastMessage(), "Error: The ID 2 is used by another row.");
    EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(host.enter(cell(0, 1), "1")) << "its own identifier stays acceptable";
}

TEST_F(ProcessTableTest, DefaultRowFollowsClicksIdentifierEditsAndDeletion)
{
    host.open();
    addRows(2);
    defaultBox(1)->click();
    EXPECT_EQ(host.model->get("defaultId", -1), 2);

    ASSERT_TRUE(host.enter(cell(1, 1), "9"));
    EXPECT_EQ(host.model->get("defaultId", -1), 9);

    selectRow(1);
    host.button("pb_del")->click();
    EXPECT_EQ(host.model->get("defaultId", 0), -1) << "no default may name a deleted row";
    EXPECT_EQ(ids(), (std::vector<int>{1}));
}

TEST_F(ProcessTableTest, DeletingTheLastRowEmptiesBothLists)
{
    host.open();
    addRows(1);
    selectRow(0);
    host.button("pb_del")->click();
    EXPECT_TRUE(host.model->get("processParameters", std::vector<std::string>{"x"}).empty());
    EXPECT_TRUE(ids().empty());
    host.node->openView();
    EXPECT_EQ(table()->rowCount(), 0);
}

TEST_F(ProcessTableTest, StoredDefaultIsTickedWhenOpened)
{
    host.model->set("defaultId", 2);
    host.open();
    addRows(2);
    host.node->openView();
    EXPECT_FALSE(defaultBox(0)->isChecked());
    EXPECT_TRUE(defaultBox(1)->isChecked());
}

// Each welding type keeps its rows and their ids through switches, adds and
// deletes: the one id list names the rows of both tables, and a new row
// takes an id no row of either table has, so a node's row stays its own.
TEST_F(ProcessTableTest, EachWeldingTypeKeepsItsRowsThroughTypeSwitches)
{
    host.open();
    addRows(2);
    ASSERT_TRUE(host.enter(cell(0, 4), "200"));
    ASSERT_TRUE(host.enter(cell(1, 4), "220"));
    QComboBox* weldType = host.combo("cmb_weld_type");
    const auto stored = [this](const char* key) { return host.model->get(key, std::vector<std::string>{}); };
    const auto currents = [this]() {
        std::vector<double> shown;
        for (int row = 0; row < table()->rowCount(); ++row)
            shown.push_back(cell(row, 4)->text().toDouble());
        return shown;
    };

    weldType->setCurrentIndex(1);
    EXPECT_EQ(table()->rowCount(), 0);
    addRows(1);
    EXPECT_EQ(cell(0, 1)->text(), "3");
    EXPECT_EQ(host.node->processRowIds(), std::vector<int>{3}) << "the weld start offers the laser row";

    weldType->setCurrentIndex(0);
    ASSERT_EQ(currents(), (std::vector<double>{200, 220}));
    EXPECT_EQ(host.node->processRowIds(), (std::vector<int>{1, 2}));
    addRows(1);
    EXPECT_EQ(cell(2, 1)->text(), "4");
    EXPECT_EQ(currents(), (std::vector<double>{200, 220, 180}));
    EXPECT_EQ(stored("processParameters").size(), 3u);
    EXPECT_EQ(stored("lasProcessParameters").size(), 1u);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 4, 3}));
    const auto arcRows = host.node->getCraftParam();
    ASSERT_EQ(arcRows.count(2), 1u);
    EXPECT_EQ(arcRows.at(2).craft_current, 220);
    EXPECT_FALSE(host.enter(cell(0, 1), "3")) << "the laser row's id";

    weldType->setCurrentIndex(1);
    ASSERT_EQ(table()->rowCount(), 1);
    selectRow(0);
    host.button("pb_del")->click();
    EXPECT_TRUE(stored("lasProcessParameters").empty());
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 4}));

    weldType->setCurrentIndex(0);
    EXPECT_EQ(currents(), (std::vector<double>{200, 220, 180}));
    // What the screen stored loads again.
    host.close();
    host.open();
    EXPECT_EQ(currents(), (std::vector<double>{200, 220, 180}));
}

// An empty entry holds no number: the cell would show nothing and store 0.
TEST_F(ProcessTableTest, CellKeypadsRefuseAnEmptyEntry)
{
    host.open();
    addRows(1);
    const auto before = host.model->get("processParameters", std::vector<std::string>{});
    for (int column : {1, 3, 4, 5, 9}) {
        const QString shown = cell(0, column)->text();
        EXPECT_FALSE(host.enter(cell(0, column), "")) << column;
        EXPECT_EQ(cell(0, column)->text(), shown) << column;
    }
    EXPECT_EQ(host.model->get("processParameters", std::vector<std::string>{}), before);
}

// A host keyboard that types what its user's locale writes, a decimal comma
// among it: the screen's validators judge whatever it hands them.
class KeyboardsOfADecimalCommaLocale : public tesk::velk_scope::TouchKeyboardManager
{
public:
    void registerPositiveDoubleKeyboard(QWidget* widget, TextGetter getter,
        std::shared_ptr<tesk::velk_scope::InputValidator> validator, TextSetter setter) override
    {
        m_validators[widget] = validator;
        TouchKeyboardManager::registerPositiveDoubleKeyboard(widget, getter, validator, setter);
    }
    void registerIntegerKeyboard(QWidget* widget, TextGetter getter,
        std::shared_ptr<tesk::velk_scope::InputValidator> validator, TextSetter setter) override
    {
        m_validators[widget] = validator;
        TouchKeyboardManager::registerIntegerKeyboard(widget, getter, validator, setter);
    }
    // What the field's keyboard says of the entry; empty when it takes it.
    std::string refusal(QWidget* field, const std::string& entry) const
    {
        const auto found = m_validators.find(field);
        return found == m_validators.end() ? "no keyboard" : found->second->getMessage(entry);
    }

private:
    std::map<QWidget*, std::shared_ptr<tesk::velk_scope::InputValidator>> m_validators;
};

// "2,5" is no number as the fields read it: refused as what it is, not with
// a range it lies in. The process table's cells take whole numbers only.
TEST_F(ProcessTableTest, KeypadsSayWhyAnEntryIsNoNumberAsTheFieldTakesIt)
{
    test_support::DecimalCommaLocale german;
    auto keyboards = std::make_shared<KeyboardsOfADecimalCommaLocale>();
    host.keyboards = keyboards;
    host.interaction = std::make_shared<TestUserInteraction>(keyboards);
    host.viewApi = std::make_shared<tesk::velk_scope::ReferenceViewApi>(nullptr, host.interaction);
    host.open();
    addRows(1);
    struct Entry
    {
        QWidget* field;
        const char* text;
        const char* message;
    };
    const Entry entries[] = {
        {host.edit("le_power"), "2,5", "Error: \"2,5\" is not a number: write a point before the decimals."},
        {host.edit("le_power"), "2.5", ""},
        {host.edit("le_power"), "11", "Error: The value is between 0 and 10."},
        {host.edit("le_prepare_time_para"), "a", "Error: \"a\" is not a number."},
        {host.edit("le_current_para"), "180,5", "Error: \"180,5\" is not a whole number: the field takes no fraction."},
        {host.edit("le_current_para"), "180.5", "Error: Currents are set in whole amperes, between 0 and 350."},
        {cell(0, 1), "2,5", "Error: \"2,5\" is not a whole number: the field takes no fraction."},
        {cell(0, 3), "2.5", "Error: \"2.5\" is not a whole number: the field takes no fraction."},
        {cell(0, 3), "1001", "Error: The value is between 1 and 1000."},
        {cell(0, 4), "", "Error: The entry holds no number."},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(keyboards->refusal(e.field, e.text), e.message)
            << e.field->objectName().toStdString() << " " << e.text;
}

class CalibrationPageTest : public ::testing::Test
{
protected:
    void SetUp() override { host.open(); }
    QComboBox* machines() const { return host.combo("cmb_list_of_arc_welding_machines"); }
    QTableWidget* voltage() const { return host.w<QTableWidget>("tbw_voltage_fitting"); }
    QTableWidget* current() const { return host.w<QTableWidget>("tbw_current_fitting"); }
    QLineEdit* cell(QTableWidget* table, int row, int column) const
    {
        return table->cellWidget(row, column)->findChild<QLineEdit*>();
    }
    std::vector<std::string> names() const
    {
        return host.model->get("allWeldingMachineNames", std::vector<std::string>{});
    }
    QStringList listed() const
    {
        QStringList items;
        for (int i = 0; i < machines()->count(); ++i)
            items << machines()->itemText(i);
        return items;
    }
    // Adds a machine with a two-point voltage table and a three-point current table, and saves it.
    void addMachine(BoxAnswerer& boxes)
    {
        host.button("pbn_curve_adaptation_add")->click();
        ASSERT_TRUE(host.enter(cell(voltage(), 0, 1), "10"));
        ASSERT_TRUE(host.enter(cell(voltage(), 1, 0), "10"));
        ASSERT_TRUE(host.enter(cell(voltage(), 1, 1), "50"));
        host.button("pbn_current_fitting_add")->click();
        using Point = std::tuple<int, const char*, const char*>;
        for (auto [row, simulated, real] : {Point{0, "0", "20"}, Point{1, "5", "120"}, Point{2, "10", "300"}}) {
            if (row > 0) {
                ASSERT_TRUE(host.enter(cell(current(), row, 0), simulated));
            }
            ASSERT_TRUE(host.enter(cell(current(), row, 1), real));
        }
        host.button("pbn_curve_adaptation_save")->click();
        (void)boxes;
    }

    ViewHost host;
};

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

TEST_F(CalibrationPageTest, DeleteAsksFirst)
{
    {
        BoxAnswerer boxes(host.view, "Ok");
        addMachine(boxes);
    }
    {
        BoxAnswerer boxes(host.view, "Cancel");
        host.button("pbn_curve_adaptation_delete")->click();
        EXPECT_EQ(boxes.texts.last(), "Are you sure you want to delete the welding machine type?");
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

// Saves the calibration list's machine (new or revised) with a voltage curve
// (0, 0)-(10, 50) and a current curve (0, 0)-(10, highest).
void saveMachineWithCurrentUpTo(ViewHost& host, const char* highest)
{
    const auto cell = [&host](const char* table, int row, int column) {
        return host.w<QTableWidget>(table)->cellWidget(row, column)->findChild<QLineEdit*>();
    };
    ASSERT_TRUE(host.enter(cell("tbw_voltage_fitting", 1, 0), "10"));
    ASSERT_TRUE(host.enter(cell("tbw_voltage_fitting", 1, 1), "50"));
    ASSERT_TRUE(host.enter(cell("tbw_current_fitting", 1, 0), "10"));
    ASSERT_TRUE(host.enter(cell("tbw_current_fitting", 1, 1), highest));
    host.button("pbn_curve_adaptation_save")->click();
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

// The versions before left the key at the selected machine's former place
// after Revise (which moved it to the end) and after deleting a machine
// listed before it: opened, the key takes the place of the name, whose
// curve converts, and the selector shows it.
TEST(MachineSelection, AStoredKeyApartFromTheSelectedNameIsAlignedWhenOpened)
{
    const struct
    {
        const char* file;
        const char* shown;
        short type;
        double analog; // of 50 A
    } cases[] = {
        {"revised_machine_apart_from_its_place.json", "A", 6, 5.0},
        {"machine_before_the_selected_deleted.json", "B", 5, 2.5},
        {"flat_current_curve.json", "Flat", 5, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ViewHost host;
        host.model->loadJson(stored_installation::read(c.file)["data"]);
        host.open();
        EXPECT_EQ(host.combo("cmb_weld_machine_type")->currentText(), c.shown);
        EXPECT_EQ(host.model->get("weldingMachineType", 0), c.type);
        EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), c.shown);
        EXPECT_NEAR(host.node->getActualCurrentToAnalogCurrent(50), c.analog, 1e-9);
    }
}

// A selected name the installation holds no machine of leaves none shown,
// not another machine in its place; the name stays, and set-points are
// refused naming it.
TEST(MachineSelection, AStoredNameOfNoMachineLeavesTheSelectorEmpty)
{
    ViewHost host;
    host.model->loadJson(stored_installation::read("machine_before_the_selected_deleted.json")["data"]);
    host.model->set("selectWeldingMachineName", std::string("A"));
    host.model->set("weldingMachineType", 5);
    host.open();
    EXPECT_EQ(host.combo("cmb_weld_machine_type")->currentIndex(), -1);
    EXPECT_EQ(host.model->get("weldingMachineType", 0), -1);
    EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), "A");
}

// Curves saved by the versions before that give no set-point somewhere are
// named on the calibration page, to be revised or deleted.
TEST_F(CalibrationPageTest, NamesTheStoredCurvesThatCannotConvertUntilTheyAreGone)
{
    host.close();
    nlohmann::json data = stored_installation::read("flat_current_curve.json")["data"];
    const nlohmann::json falling = stored_installation::read("falling_current_curve.json")["data"];
    for (const char* key : {"allWeldingMachineNames", "voltageTableData", "currentTableData",
             "weldingMachineVoltageMatching", "weldingMachineCurrentMatching"})
        data[key]["value"].push_back(falling[key]["value"][0]);
    data["allWeldingMachineNames"]["value"].push_back("One");
    data["weldingMachineVoltageMatching"]["value"].push_back("Welding_machine_name:One/maximum_welding_voltage:40/");
    host.model->loadJson(data);
    host.open();
    QLabel* faults = host.w<QLabel>("lbl_calibration_faults");
    EXPECT_EQ(faults->text(),
        "The current curve of \"Flat\" does not rise from point 2 to point 3 (120 A to 120 A): a set-point there "
        "cannot be converted. Revise or delete the machine.\n"
        "The current curve of \"Falling\" does not rise from point 2 to point 3 (300 A to 250 A): a set-point there "
        "cannot be converted. Revise or delete the machine.\n"
        "The voltage curve of \"One\" has fewer than two points: it converts no set-point. Revise or delete the "
        "machine.");
    EXPECT_FALSE(faults->isHidden());

    BoxAnswerer boxes(host.view, "Ok");
    for (const char* machine : {"Flat", "Falling", "One"}) {
        machines()->setCurrentText(machine);
        host.button("pbn_curve_adaptation_delete")->click();
    }
    EXPECT_EQ(faults->text(), "");
    EXPECT_TRUE(faults->isHidden());
}

TEST_F(CalibrationPageTest, SelectingAMachineTypeStoresItsPositionAndName)
{
    host.combo("cmb_weld_machine_type")->setCurrentIndex(2);
    EXPECT_EQ(host.model->get("weldingMachineType", 0), 2);
    EXPECT_EQ(host.model->get("selectWeldingMachineName", std::string()), "OTC DM 350");
}

} // namespace

// The example installation as a user opens it: its process row is on the
// screen, and adding a row keeps it (weave included) instead of overwriting it.
TEST_F(ProcessTableTest, ExampleInstallationShowsTheRowItRunsWith)
{
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    QFile file(QFileInfo(source).dir().filePath(QStringLiteral("../../../examples/seam_welding_installation.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    host.model->loadJson(nlohmann::json::parse(file.readAll().toStdString())["data"]);
    host.open();

    ASSERT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1)->text(), "1");
    EXPECT_EQ(table()->cellWidget(0, 6)->findChild<QComboBox*>()->currentIndex(), 3);
    addRows(1);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
    const auto rows = host.node->getCraftParam();
    ASSERT_EQ(rows.count(1), 1u);
    EXPECT_EQ(rows.at(1).craft_weave, 3);
    EXPECT_EQ(rows.at(1).craft_current, 180);
}

// Rows a node does not weld with load whatever their cells take; the cells
// show them as stored, and an edit of another row, which saves the whole
// table from its cells, keeps them so: an amplitude of 300 mm would
// otherwise come back as the 44 mm its field reads.
TEST_F(ProcessTableTest, CellsShowRowsAsStoredAndAnEditElsewhereKeepsThem)
{
    host.model->loadJson(stored_installation::read("rows_outside_their_cells.json")["data"]);
    host.open();
    ASSERT_EQ(table()->rowCount(), 3);
    EXPECT_EQ(cell(2, 8)->text(), "300");
    EXPECT_EQ(cell(1, 9)->text(), "2500");
    EXPECT_EQ(cell(1, 11)->text(), "150");
    const auto before = host.model->get("processParameters", std::vector<std::string>{});
    ASSERT_TRUE(host.enter(cell(0, 4), "200"));
    const auto after = host.model->get("processParameters", std::vector<std::string>{});
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
}
