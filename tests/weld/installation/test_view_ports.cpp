// Welder port assignment with its clash marks, the torch-button page, and
// the option page's peripherals, force-sensor calibration and payloads.

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "test_view_host.h"

using namespace view_test;

namespace {

// Drives the installation screen through its own widgets and checks what the operator would see
// and what reaches the data model. Each test opens a ViewHost, picks selector entries or clicks
// buttons, then reads back style sheets, enabled states, pages and stored keys. Settings that the
// screen must find when it opens go into the model or the host's API before open(). Clash marks
// are recognised by a selector's style sheet alone, so the tests depend on its exact text.
const QString clash = "QComboBox{border-radius:14px;border-color :#FF0000}";
// Style sheets are compared as whole strings, so even the odd spacing counts. A change of the
// screen's strings must be repeated here, or marked() finds nothing and the tests that expect no
// mark pass without proving anything.
const QString clear = "QComboBox{border-radius: 14px;border-color: #FFFFFF}";

// GoogleTest builds a new fixture for each test, so picks and marks made in one test do not reach
// the next.
class PortTest : public ::testing::Test
{
protected:
    void SetUp() override { host.open(); }
    // Searches the whole view rather than a list of known selectors, so a mark on an unexpected
    // one shows up too. The laser selectors are marked with a different string and are not found
    // here.
    std::set<std::string> marked() const
    {
        std::set<std::string> names;
        for (QComboBox* selector : host.view->findChildren<QComboBox*>()) {
            if (selector->styleSheet() == clash)
                names.insert(selector->objectName().toStdString());
        }
        return names;
    }
    ViewHost host;
};

TEST_F(PortTest, DefaultsHoldNoClash)
{
    EXPECT_TRUE(marked().empty());
}

// Marks are compared as complete sets, so a missing mark and one too many both fail.
TEST_F(PortTest, ClashesAreMarkedPerGroupAndStoredAnyway)
{
    using Pick = std::pair<const char*, int>;
    struct Case
    {
        const char* what;
        // Applied in order, and a selector may appear twice: the later pick shows whether an
        // earlier mark is taken back.
        std::vector<Pick> picks;
        std::set<std::string> marked;
    };
    // Selectors that are not picked keep their defaults and take part in the clash. In the third
    // case only cmb_arc and cmb_gas move to 3, yet cmb_snag is marked as well, because it already
    // stands on that output. In the sixth, cmb_current goes to 1 and back to 0, which clears its
    // own group and must leave the marks of cmb_arc and cmb_gas.
    const std::vector<Case> cases{
        {"arc and gas share DO_00", {{"cmb_gas", 0}}, {"cmb_arc", "cmb_gas"}},
        {"gas moved back", {{"cmb_gas", 0}, {"cmb_gas", 1}}, {}},
        {"three on one output", {{"cmb_arc", 3}, {"cmb_gas", 3}}, {"cmb_arc", "cmb_gas", "cmb_snag"}},
        {"current and voltage on VO1", {{"cmb_current", 1}}, {"cmb_current", "cmb_voltage"}},
        {"feedback inputs on VI0", {{"cmb_feed_voltage", 0}}, {"cmb_feed_current", "cmb_feed_voltage"}},
        {"other group's check keeps the marks", {{"cmb_gas", 0}, {"cmb_current", 1}, {"cmb_current", 0}},
            {"cmb_arc", "cmb_gas"}},
        {"detection never clashes", {{"cmb_detection", 1}}, {}},
    };
    // A new screen for each case keeps the marks of one from adding to those of the next; the
    // fixture's own host is first used after the loop.
    for (const Case& c : cases) {
        ViewHost h;
        h.open();
        // QComboBox reports a change only when the index really changes, so a pick equal to the
        // current index would trigger no check.
        for (const auto& [name, index] : c.picks)
            h.combo(name)->setCurrentIndex(index);
        std::set<std::string> names;
        for (QComboBox* selector : h.view->findChildren<QComboBox*>()) {
            if (selector->styleSheet() == clash)
                names.insert(selector->objectName().toStdString());
        }
        EXPECT_EQ(names, c.marked) << c.what;
    }
    host.combo("cmb_gas")->setCurrentIndex(0);
    // The fallback -1 is no valid index, so a key that was never written fails here instead of
    // passing as 0.
    EXPECT_EQ(host.model->get("gasOutputIoPort", -1), 0) << "a clash is stored all the same";
    host.combo("cmb_gas")->setCurrentIndex(1);
    // cmb_arc was not touched: moving its partner away must clear its mark too.
    EXPECT_EQ(host.combo("cmb_arc")->styleSheet(), clear);
}

TEST_F(PortTest, StoredClashIsMarkedWhenOpened)
{
    ViewHost h;
    // Set before open(), which the fixture's host has already been through; hence the second host.
    // Output 0 is where cmb_arc stands by default.
    h.model->set("wireOutputIoPort", 0);
    h.open();
    EXPECT_EQ(h.combo("cmb_arc")->styleSheet(), clash);
    EXPECT_EQ(h.combo("cmb_wire")->styleSheet(), clash);
}

TEST_F(PortTest, LaserPairIsMarkedWhenOneOfItChanges)
{
    host.combo("cmb_weld_type")->setCurrentIndex(1);
    // Only this selector is changed, yet both of the pair must be marked, and moving the other one
    // away clears the mark again.
    host.combo("cmb_scanning_frequency")->setCurrentIndex(0);
    EXPECT_EQ(host.combo("cmb_peak_power")->styleSheet(), "QComboBox{border-color: #FF0000;}");
    EXPECT_EQ(host.combo("cmb_scanning_frequency")->styleSheet(), "QComboBox{border-color: #FF0000;}");
    host.combo("cmb_peak_power")->setCurrentIndex(1);
    EXPECT_EQ(host.combo("cmb_peak_power")->styleSheet(), "QComboBox{border-color:#EDEDED;}");
    host.combo("cmb_laser_arc_start")->setCurrentIndex(1);
    EXPECT_EQ(host.model->get("laserArcStartOutputIoPort", -1), 1);
    EXPECT_EQ(host.model->get("peakPowerIoPort", -1), 1);
}

TEST_F(PortTest, WiringSwitchUnlocksItsPage)
{
    EXPECT_FALSE(host.w<QWidget>("frm_arc_port")->isEnabled());
    host.button("rdo_alter_io")->click();
    EXPECT_TRUE(host.model->get("isModifyIoPort", false));
    EXPECT_TRUE(host.w<QWidget>("frm_arc_port")->isEnabled());
    host.combo("cmb_gas")->setCurrentIndex(0);
    host.button("rdo_alter_io")->click();
    // The fallback is the opposite of the expected value, so false must really have been stored by
    // the second click.
    EXPECT_FALSE(host.model->get("isModifyIoPort", true));
    EXPECT_FALSE(host.w<QWidget>("frm_arc_port")->isEnabled());
    EXPECT_EQ(host.combo("cmb_gas")->styleSheet(), clash) << "values and marks stay";
}

TEST(TorchButtons, FreshInstallationShowsRegularIo)
{
    ViewHost host(ioModelWithToolInputs());
    host.open();
    const std::vector<std::pair<const char*, const char*>> shown{{"cmb_arc_start_command", "DI_00"},
        {"cmb_arc_command", "DI_02"}, {"cmb_new_welding_process", "DI_04"}, {"cmb_one_click_clear", "DI_05"},
        {"cmb_arc_control", "DI_07"}, {"cmb_arc_extinguishing", "DI_01"}, {"cmb_line_command", "DI_03"},
        {"cmb_added_successfully", "DO_05"}, {"cmb_run", "DI_06"}, {"cmb_arc_display", "DO_06"},
        {"cmb_tool_voltage_output", "0V"}, {"cmb_tool_add_line", "TOOL_IO[0]"}, {"cmb_tool_add_arc", "TOOL_IO[1]"}};
    for (const auto& [name, text] : shown)
        EXPECT_EQ(host.combo(name)->currentText(), text) << name;
    EXPECT_TRUE(host.button("rdo_enable_regular_io")->isChecked());
    EXPECT_FALSE(host.w<QWidget>("frame_27")->isEnabled());
    EXPECT_TRUE(host.w<QWidget>("frame_31")->isEnabled());
    // Defaults are only shown: opening the page must not write them as if the user had chosen
    // them.
    EXPECT_FALSE(host.model->isSet("enableToolIo"));
    EXPECT_FALSE(host.model->isSet("toolVoltageOutput"));
}

TEST(TorchButtons, ToolIoChoiceAndToolInputs)
{
    ViewHost host(ioModelWithToolInputs());
    host.open();
    host.button("rdo_enable_tool_io")->click();
    EXPECT_TRUE(host.model->get("enableToolIo", false));
    EXPECT_TRUE(host.w<QWidget>("frame_27")->isEnabled());
    EXPECT_FALSE(host.w<QWidget>("frame_30")->isEnabled());

    // On a selector that is not editable, setCurrentText changes nothing unless an item has this
    // text, so the stored 2 also proves that the item exists.
    host.combo("cmb_tool_add_arc")->setCurrentText("TOOL_IO[2]");
    EXPECT_EQ(host.model->get("addArcIoPort", -1), 2);
    host.combo("cmb_run")->setCurrentIndex(3);
    host.combo("cmb_line_command")->setCurrentIndex(4);
    EXPECT_EQ(host.model->get("run", -1), 3);
    EXPECT_EQ(host.model->get("lineCommand", -1), 4);

    // Taken after the edits, so that reopening has to restore the choices without writing to the
    // model.
    const std::string before = host.stored();
    host.node->openView();
    EXPECT_TRUE(host.button("rdo_enable_tool_io")->isChecked());
    EXPECT_EQ(host.combo("cmb_tool_add_arc")->currentText(), "TOOL_IO[2]");
    EXPECT_EQ(host.stored(), before);
}

TEST(TorchButtons, ToolVoltageIsStoredEvenWithoutController)
{
    ViewHost host;
    host.open();
    host.combo("cmb_tool_voltage_output")->setCurrentIndex(2);
    EXPECT_EQ(host.model->get("toolVoltageOutput", -1), 2);
}

class OptionPageTest : public ::testing::Test
{
protected:
    void SetUp() override { host.open(); }
    QTableWidget* peripherals() const { return host.w<QTableWidget>("tbw_peripheral"); }
    // The check box sits inside the cell's widget, hence the search. cellWidget returns null for a
    // cell without a widget, so the row must exist.
    QCheckBox* status(int row) const { return peripherals()->cellWidget(row, 1)->findChild<QCheckBox*>(); }
    QPushButton* configure(int row) const { return peripherals()->cellWidget(row, 2)->findChild<QPushButton*>(); }
    ViewHost host;
};

TEST_F(OptionPageTest, ForceControlSwitchesTheForcePage)
{
    ASSERT_EQ(peripherals()->rowCount(), 6);
    status(0)->click();
    EXPECT_TRUE(host.model->get("isActiveForceControl", false));
    EXPECT_EQ(host.model->get("peripheralType", 0), 2);
    EXPECT_TRUE(host.button("pbn_calib_waypoint_2")->isEnabled());
    EXPECT_TRUE(host.button("pbn_calib_waypoint_1")->styleSheet().contains("#FF8100"));
    status(0)->click();
    EXPECT_FALSE(host.model->get("isActiveForceControl", true));
    EXPECT_FALSE(host.button("pbn_calib_waypoint_2")->isEnabled());
    EXPECT_TRUE(host.button("pbn_calib_waypoint_1")->styleSheet().contains("#9C9B9B"));
}

TEST_F(OptionPageTest, TorchButtonModeBlocksOtherPeripherals)
{
    status(1)->click();
    EXPECT_TRUE(host.model->get("isIOMethod", false));
    status(0)->click();
    // With a fallback of true, this passes only if the refused click left false in the model.
    EXPECT_FALSE(host.model->get("isActiveForceControl", true));
    EXPECT_FALSE(host.combo("cmb_payload")->isEnabled());
    EXPECT_FALSE(status(0)->isChecked()) << "a refused row shows no tick";
    status(1)->click();
    EXPECT_FALSE(status(1)->isChecked());
    EXPECT_FALSE(host.model->get("isIOMethod", true));
}

TEST_F(OptionPageTest, ConfigurationButtonsAndBreak)
{
    struct Case
    {
        int row;
        const char* page;
        int peripheral;
        const char* back;
    };
    // The peripheral number is the row plus 2, and 0 once the user goes back. All cases share one
    // screen, so each must return to the table before the next begins.
    for (const Case& c :
        {Case{0, "wd_force_config", 2, "pbn_force_break"}, Case{1, "wd_button_selection", 3, "pbn_io_button_break"},
            Case{2, "wd_weld_curve_adaptation", 4, "pbn_curve_adaptation"}}) {
        configure(c.row)->click();
        EXPECT_EQ(host.currentPage("stk_config_type"), "wd_option");
        EXPECT_EQ(host.currentPage("stk_peripheral"), c.page);
        EXPECT_EQ(host.model->get("peripheralType", -1), c.peripheral);
        host.button(c.back)->click();
        EXPECT_EQ(host.currentPage("stk_peripheral"), "wd_option_config");
        EXPECT_EQ(host.model->get("peripheralType", -1), 0);
    }
}

TEST_F(OptionPageTest, CalibrationPointsNeedAController)
{
    // Simulator tests of other programs may run beside this one. A controller
    // that takes the connection but not the login shows up on the second ask.
    host.node->getRobotProxy();
    if (host.node->getRobotProxy())
        GTEST_SKIP() << "a controller answers on this machine";
    // Without a controller no point asks the user to move the robot.
    for (const char* point : {"pbn_calib_waypoint_1", "pbn_calib_waypoint_2", "pbn_calib_waypoint_3"})
        host.button(point)->click();
    EXPECT_TRUE(host.interaction->requestedJoints.empty());
}

TEST_F(OptionPageTest, CancelResetsTheResultFields)
{
    host.edit("le_force_calib_mess_result")->setText("1.25");
    host.edit("le_force_calib_cx_result")->setText("0.01");
    EXPECT_EQ(host.model->get("forceCalibResultMass", 0.0), 1.25);
    host.button("pbn_calib_cancel")->click();
    EXPECT_EQ(host.edit("le_force_calib_mess_result")->text(), "0");
    // The fallback 1.0 tells a stored zero from a missing key: cancelling must write 0, not just
    // empty the fields.
    EXPECT_EQ(host.model->get("forceCalibResultMass", 1.0), 0.0);
    EXPECT_EQ(host.model->get("forceCalibResultCx", 1.0), 0.0);
}

TEST(Payloads, AddAndDelete)
{
    ViewHost host;
    // Its mass of 1.0 differs from the calibrated 1.25, so the mass of the added payload can only
    // come from the calibration result.
    host.api->payloads->payloads.push_back(std::make_shared<TestPayload>("Tool", 1.0, std::vector<double>{0, 0, 0}));
    host.model->set("forceCalibResultMass", 1.25);
    host.open();
    QComboBox* payloads = host.combo("cmb_payload");
    EXPECT_EQ(payloads->count(), 1);
    EXPECT_FALSE(host.button("pbn_delete")->isEnabled());

    host.button("pbn_add")->click();
    ASSERT_EQ(payloads->count(), 2);
    EXPECT_EQ(payloads->currentText(), "Payload_0");
    EXPECT_DOUBLE_EQ(host.api->payloads->payloads.back()->getMass(), 1.25);
    EXPECT_TRUE(host.button("pbn_delete")->isEnabled());

    // Adding made Payload_0 the current entry, so this removes it and leaves the first payload,
    // both in the selector and in the controller's list.
    host.button("pbn_delete")->click();
    EXPECT_EQ(payloads->count(), 1);
    EXPECT_EQ(host.api->payloads->payloads.size(), 1u);
}

} // namespace
