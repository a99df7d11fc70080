// The process-parameter table: its rows, cells, keypads and default row.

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

#include "installation/process_rows/process_parameter_rows.h"
#include "program_common/weldable_rows.h"
#include "stored_installations/stored_installation.h"
#include "support/decimal_comma_locale.h"
#include "test_view_host.h"
#include "widgets/message_box.h"

using namespace view_test;

namespace {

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

    // The default row's id is kept (a new weld start waits for a row rather
    // than taking "No"), and the screen says so until a row is the default.
    QLabel* warning = host.w<QLabel>("lbl_process_row_warnings");
    EXPECT_TRUE(warning->isHidden());
    selectRow(1);
    host.button("pb_del")->click();
    EXPECT_EQ(host.model->get("defaultId", 0), 9);
    EXPECT_EQ(ids(), (std::vector<int>{1}));
    EXPECT_FALSE(warning->isHidden());
    EXPECT_EQ(warning->text().toStdString(),
        "installation key 'defaultId' names process row 9, which the arc table does not hold: a new weld start waits "
        "for a row of that table, and the program does not run until it has one");
    defaultBox(0)->click();
    EXPECT_EQ(host.model->get("defaultId", 0), 1);
    EXPECT_TRUE(warning->isHidden());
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

// A row the user did not edit is saved exactly as stored, whatever its cells
// make of it: ids beyond the cell's 100 (accepted at load), a current of six
// decimals, weave shapes that are none of the selector's. An edit in one of
// its cells keeps its other values as stored too. Before, the cells showed
// "2.14748e+09" and "180.123", and any edit saved the rows back as shown:
// the ids became 2147480000 and 1234570, the shapes -1 and 2 (Spiral).
TEST_F(ProcessTableTest, AnEditInOneRowLeavesTheOtherRowsAsStored)
{
    using weldable_rows::arcRow;
    using weldable_rows::CraftParam;
    using weldable_rows::edited;
    const std::string weave = "craft_weave:0.000000/";
    CraftParam large = arcRow(2147483647);
    large.craft_current = 180.123456;
    const std::string first = ProcessParameterRows::formatArc(arcRow(1));
    const std::string second = edited(ProcessParameterRows::formatArc(large), weave, "craft_weave:5.000000/");
    const std::string third = edited(ProcessParameterRows::formatArc(arcRow(1234567)), weave, "craft_weave:2.5/");
    host.model->set("processParameters", std::vector<std::string>{first, second, third});
    host.model->set("processParameterId", std::vector<int>{1, 2147483647, 1234567});
    host.open();

    ASSERT_EQ(table()->rowCount(), 3);
    EXPECT_EQ(cell(1, 1)->text().toStdString(), "2147483647");
    EXPECT_EQ(cell(2, 1)->text().toStdString(), "1234567");
    EXPECT_EQ(cell(1, 4)->text().toStdString(), "180.123456");
    const auto shape
        = [this](int row) { return table()->cellWidget(row, 6)->findChild<QComboBox*>()->currentText().toStdString(); };
    EXPECT_EQ(shape(1), "5");
    EXPECT_EQ(shape(2), "2.5");

    nlohmann::json before = host.model->toJson();
    ASSERT_TRUE(host.enter(cell(0, 4), "200"));
    nlohmann::json after = host.model->toJson();
    CraftParam firstEdited = arcRow(1);
    firstEdited.craft_current = 200;
    EXPECT_EQ(after["processParameters"]["value"],
        nlohmann::json({ProcessParameterRows::formatArc(firstEdited), second, third}));
    before.erase("processParameters");
    after.erase("processParameters");
    EXPECT_EQ(after, before) << "the id list and every other key as stored";

    // An edit inside the row keeps the values of it nobody edited.
    ASSERT_TRUE(host.enter(cell(1, 5), "25"));
    EXPECT_EQ(host.model->get("processParameters", std::vector<std::string>{}).at(1),
        edited(second, "craft_voltage:24.000000/", "craft_voltage:25.000000/"));
    // A shape chosen is stored as the selector's entry.
    table()->cellWidget(2, 6)->findChild<QComboBox*>()->setCurrentIndex(1);
    EXPECT_EQ(host.model->get("processParameters", std::vector<std::string>{}).at(2),
        edited(third, "craft_weave:2.5/", "craft_weave:1.000000/"));
}

// What of the rows cannot be used is said under the table when the screen
// is opened: a default row the table does not hold (standard error alone
// said it before), and an id that more than one row holds (earlier keypads
// let one be typed twice), whose rows are all shown.
TEST_F(ProcessTableTest, WhatOfTheRowsCannotBeUsedIsSaidUnderTheTable)
{
    using weldable_rows::arcRow;
    struct Case
    {
        const char* what;
        std::vector<int> ids;
        int defaultId;
        int rowsShown;
        const char* said; // empty: the line stays hidden
    };
    const Case cases[] = {
        {"every row usable", {1, 2}, 2, 2, ""},
        {"a default row the table does not hold", {1, 2}, 5, 2,
            "installation key 'defaultId' names process row 5, which the arc table does not hold: a new weld start "
            "waits for a row of that table, and the program does not run until it has one"},
        // No row is found by an id below 0; -1 marks no default row.
        {"a default row below 0", {1, 2}, -5, 2,
            "installation key 'defaultId' names process row -5, whose id is below 0: no node can use it, so a new "
            "weld start waits for a row chosen on its screen and a spot through weld_agent is refused; mark a row "
            "of the table as the default"},
        {"no default row", {1, 2}, -1, 2, ""},
        {"two rows with one id", {1, 1, 2}, 2, 3,
            "More than one row holds the id 1: a node that names row 1 is refused, since which of them to weld with "
            "cannot be told. Give each row an id of its own."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewHost h;
        std::vector<std::string> rows;
        for (const int id : c.ids)
            rows.push_back(ProcessParameterRows::formatArc(arcRow(id)));
        h.model->set("processParameters", rows);
        h.model->set("processParameterId", c.ids);
        h.model->set("defaultId", c.defaultId);
        h.open();
        EXPECT_EQ(h.w<QTableWidget>("tbw_craft_param")->rowCount(), c.rowsShown);
        QLabel* warning = h.w<QLabel>("lbl_process_row_warnings");
        EXPECT_EQ(warning->isHidden(), !*c.said);
        EXPECT_EQ(warning->text().toStdString(), c.said);
    }
}

// Every id a row stores is shown, ticked and deleted as it is, whatever its
// size: the cell showed 1000000 as "1e+06", from which ticking the row read
// the default id 0 and Delete read no row at all.
TEST_F(ProcessTableTest, RowIdsOfAnySizeAreShownTickedAndDeletedAsStored)
{
    for (const int id : {1000000, 100000000, 2147483647, 12345}) {
        SCOPED_TRACE(id);
        ViewHost h;
        const std::vector<std::string> rows{ProcessParameterRows::formatArc(weldable_rows::arcRow(1)),
            ProcessParameterRows::formatArc(weldable_rows::arcRow(id))};
        h.model->set("processParameters", rows);
        h.model->set("processParameterId", std::vector<int>{1, id});
        h.open();
        QTableWidget* table = h.w<QTableWidget>("tbw_craft_param");
        ASSERT_EQ(table->rowCount(), 2);
        const auto cellOf
            = [table](int row, int column) { return table->cellWidget(row, column)->findChild<QLineEdit*>(); };
        EXPECT_EQ(cellOf(1, 1)->text().toStdString(), std::to_string(id));

        nlohmann::json before = h.model->toJson();
        table->cellWidget(1, 0)->findChild<QAbstractButton*>()->click();
        nlohmann::json after = h.model->toJson();
        EXPECT_EQ(after["defaultId"]["value"], id);
        before.erase("defaultId");
        after.erase("defaultId");
        EXPECT_EQ(after, before) << "the rows and their ids as stored";

        table->setCurrentCell(1, 1);
        h.button("pb_del")->click();
        ASSERT_EQ(table->rowCount(), 1);
        EXPECT_EQ(h.model->get("processParameters", std::vector<std::string>{}), std::vector<std::string>{rows[0]});
        EXPECT_EQ(h.model->get("processParameterId", std::vector<int>{}), std::vector<int>{1});
        EXPECT_EQ(h.model->get("defaultId", 0), id) << "a deleted default row's id is kept, as for any row";
    }
}

// Rows stored so that they cannot be read (by hand, or by earlier versions)
// open with the others; they refused the whole installation before. The
// table shows each as stored and says under itself which row cannot be
// used, why and what to change; an edit elsewhere saves them exactly as
// stored, and entering the value a row lacks mends it.
TEST_F(ProcessTableTest, RowsThatCannotBeReadAreShownSaidAndKeptAsStored)
{
    using weldable_rows::edited;
    const std::string good = ProcessParameterRows::formatArc(weldable_rows::arcRow(1));
    const std::string row7 = ProcessParameterRows::formatArc(weldable_rows::arcRow(7));
    const std::vector<std::string> rows{good, edited(row7, "craft_current:180.000000/", ""),
        edited(row7, "ID:7.000000/", "ID:2147483648.000000/"), edited(row7, "ID:7.000000/", ""),
        edited(row7, "ID:7.000000/", "ID:9.000000/ID:9.000000/")};
    host.model->set("processParameters", rows);
    host.model->set("processParameterId", std::vector<int>{1, 7});
    host.open();
    ASSERT_EQ(table()->rowCount(), 5);
    EXPECT_EQ(cell(1, 4)->text(), "") << "no current is shown as none";
    EXPECT_EQ(cell(2, 1)->text(), "2147483648");
    EXPECT_EQ(cell(3, 1)->text(), "");
    EXPECT_TRUE(defaultBox(1)->isEnabled());
    EXPECT_FALSE(defaultBox(2)->isEnabled()) << "a row no node can name cannot be the default";
    EXPECT_FALSE(defaultBox(3)->isEnabled());
    EXPECT_FALSE(defaultBox(4)->isEnabled()) << "which of its ids it has cannot be told";
    QLabel* warning = host.w<QLabel>("lbl_process_row_warnings");
    EXPECT_FALSE(warning->isHidden());
    const std::string tooLarge
        = "Process row 2147483648 (ID) holds the id 2147483648, which is too large: an id is at most 2147483647. No "
          "node can name the row: enter a whole number in its ID cell, or delete the row.";
    const std::string idTwice = "Process row 9 holds the label 'ID' twice. No node can name the row: enter a whole "
                                "number in its ID cell, or delete the row.";
    EXPECT_EQ(warning->text().toStdString(),
        "Process row 7 lacks the label 'craft_current'. A node that uses that value is refused: enter the row's "
        "values in its cells, or delete the row.\n"
            + tooLarge
            + "\nThe table's row 4 lacks the label 'ID'. No node can name the row: enter a whole number in its ID "
              "cell, or delete the row.\n"
            + idTwice);

    nlohmann::json before = host.model->toJson();
    ASSERT_TRUE(host.enter(cell(0, 4), "200"));
    nlohmann::json after = host.model->toJson();
    const auto saved = host.model->get("processParameters", std::vector<std::string>{});
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(saved.begin() + 1, saved.end()),
        std::vector<std::string>(rows.begin() + 1, rows.end()));
    before.erase("processParameters");
    after.erase("processParameters");
    EXPECT_EQ(after, before) << "the id list and every other key as stored";

    // The current it lacked, then an id, mend the rows.
    ASSERT_TRUE(host.enter(cell(1, 4), "150"));
    EXPECT_EQ(host.model->get("processParameters", std::vector<std::string>{}).at(1),
        edited(row7, "craft_current:180.000000/", "craft_current:150.000000/"));
    EXPECT_EQ(host.node->processRowFault(7), "");
    ASSERT_TRUE(host.enter(cell(3, 1), "8"));
    EXPECT_TRUE(defaultBox(3)->isEnabled());
    EXPECT_EQ(ids(), (std::vector<int>{1, 7, 8}));
    EXPECT_EQ(warning->text().toStdString(), tooLarge + "\n" + idTwice);
    selectRow(4);
    host.button("pb_del")->click();
    selectRow(2);
    host.button("pb_del")->click();
    EXPECT_TRUE(warning->isHidden());
    EXPECT_EQ(host.model->get("processParameters", std::vector<std::string>{}).size(), 3u);
}

// A row stored with the id -1 or -2 (earlier keypads and hand edits let
// them in) is none a node can name: a weld start's -1 is its "No" and -2
// its wait for a row, so a seam set to such a row welded without an arc,
// and ticking its box stored "no default row". The table names it in red
// and keeps its box disabled, as for an id beyond an int; the file, whose
// list names it, opens.
TEST_F(ProcessTableTest, ARowWithANegativeIdIsNamedInRedAndCannotBeTheDefault)
{
    using weldable_rows::edited;
    const std::string good = ProcessParameterRows::formatArc(weldable_rows::arcRow(1));
    for (const int id : {-1, -2}) {
        SCOPED_TRACE(id);
        ViewHost h;
        const std::string negative = edited(ProcessParameterRows::formatArc(weldable_rows::arcRow(7)), "ID:7.000000/",
            "ID:" + std::to_string(id) + ".000000/");
        h.model->set("processParameters", std::vector<std::string>{good, negative});
        h.model->set("processParameterId", std::vector<int>{1, id});
        h.model->set("defaultId", 1);
        ASSERT_NO_THROW(h.open()) << "the file whose list names the row opens";
        auto* rows = h.w<QTableWidget>("tbw_craft_param");
        const auto idCell = [rows] { return rows->cellWidget(1, 1)->findChild<QLineEdit*>(); };
        const auto box = [rows](int row) { return rows->cellWidget(row, 0)->findChild<QAbstractButton*>(); };
        ASSERT_EQ(rows->rowCount(), 2);
        EXPECT_EQ(idCell()->text(), QString::number(id)) << "shown as stored";
        EXPECT_TRUE(box(0)->isEnabled());
        EXPECT_FALSE(box(1)->isEnabled());
        QLabel* warning = h.w<QLabel>("lbl_process_row_warnings");
        EXPECT_FALSE(warning->isHidden());
        EXPECT_EQ(warning->text().toStdString(),
            "Process row " + std::to_string(id) + " (ID) holds the id " + std::to_string(id)
                + ", which is below 0: a weld start takes -1 for \"No\", a seam welded without an arc, and refuses "
                  "every other id below 0. No node can name the row: enter a whole number in its ID cell, or delete "
                  "the row.");
        EXPECT_EQ(h.node->processRowIds(), std::vector<int>{1}) << "what a weld start offers";
        box(1)->click();
        EXPECT_EQ(h.model->get("defaultId", 0), 1) << "a disabled box stores nothing";
        // An id entered makes it a row like the others.
        ASSERT_TRUE(h.enter(idCell(), "8"));
        EXPECT_TRUE(box(1)->isEnabled());
        EXPECT_EQ(h.model->get("processParameterId", std::vector<int>{}), (std::vector<int>{1, 8}));
        EXPECT_TRUE(warning->isHidden());
    }
}
