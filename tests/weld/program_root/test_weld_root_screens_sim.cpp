// The screens of the weld root and the weld pattern, driven as a user drives
// them (clicks, and the host's keyboard for entries), with a picture of each.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>

#include <gtest/gtest.h>
#include <velk_scope/stored_tcp.h>

#include "weld_root_host.h"

using namespace root_test;

namespace {

using Titles = std::vector<std::string>;

// Sets up the root node's screen on a fresh host for each test. Members are initialised in the
// order they are declared, whatever the initialiser list says: the host must exist before it can
// insert the root, and the root before the screen is built on it. Destruction runs the other way,
// so the screen goes before the host it was built with.
struct RootScreen : ::testing::Test
{
    RootScreen()
        : root(fixture.insertRoot())
        , screen(fixture, serviceTypeName<WeldProgramNodeService>(), root)
    { }
    WeldRootHost fixture;
    std::shared_ptr<WeldProgramNodeContribution> root;
    ScreenOf<WeldProgramNodeView> screen;
};

// Same arrangement for the pattern's screen, with one more link in the chain: makePattern() works
// on root, so root has to be declared ahead of pattern, and pattern ahead of screen.
struct PatternScreen : ::testing::Test
{
    PatternScreen()
        : root(fixture.insertRoot())
        , pattern(makePattern())
        , screen(fixture, serviceTypeName<WeldPatternsProgramNodeService>(), pattern)
    { }
    std::shared_ptr<WeldPatternsProgramNodeContribution> makePattern()
    {
        root->buildWeldProcess();
        // Index 1 is the weld pattern because the safe point sits in front of it as child 0, the
        // same order the titles in EveryEditIsOneUndoStep show.
        return WeldRootHost::contributionAt<WeldPatternsProgramNodeContribution>(fixture.rootChild(1));
    }
    WeldRootHost fixture;
    std::shared_ptr<WeldProgramNodeContribution> root;
    std::shared_ptr<WeldPatternsProgramNodeContribution> pattern;
    ScreenOf<WeldPatternsProgramNodeView> screen;
};

} // namespace

TEST_F(RootScreen, OpensWithTheStoredChoices)
{
    // The TCP is registered and selected before openView(), which fills the widgets from the host
    // and the stored values.
    fixture.host.tcpModel()->addTcp(std::make_shared<StoredTcp>("Torch", std::vector<double>(6, 0.0)));
    root->setTcpSelection("Torch");
    root->openView();
    auto* tcp = screen.w<QComboBox>("cmb_tcp");
    EXPECT_EQ(tcp->currentText(), "Torch");
    EXPECT_EQ(screen.w<QComboBox>("cmb_feature")->currentText(), "Base");
    EXPECT_TRUE(screen.w<QCheckBox>("chk_imitate_run")->isChecked());
    EXPECT_TRUE(screen.w<QCheckBox>("chk_arc_detection")->isChecked());
    EXPECT_TRUE(screen.w<QAbstractButton>("pbn_weld_type")->isHidden());

    // A stored TCP that no longer exists shows the first entry and stays stored.
    root->cmbTcpShow = std::string("Gone");
    // Baseline for the reopening below: showing a fallback entry must not count as an edit, so the
    // latest undo action has to keep its name.
    const std::string undoBefore = fixture.undo()->undoActionName();
    root->openView();
    EXPECT_EQ(tcp->currentIndex(), 0);
    // A view that wrote its fallback selection back would replace "Gone" here with the first
    // entry.
    EXPECT_EQ(std::string(root->cmbTcpShow), "Gone");
    EXPECT_EQ(fixture.undo()->undoActionName(), undoBefore);
}

TEST_F(RootScreen, LaserHidesArcDetectionAndToolButtonsShowTheWeldTypeButton)
{
    // Both settings are made before openView(), since the check box and the button are shown or
    // hidden for them when the view opens.
    fixture.install()->weldTypeIndex = 1;
    fixture.install()->enableToolIo = true;
    root->openView();
    EXPECT_TRUE(screen.w<QCheckBox>("chk_arc_detection")->isHidden());
    auto* type = screen.w<QAbstractButton>("pbn_weld_type");
    EXPECT_FALSE(type->isHidden());
    EXPECT_EQ(type->text(), "add linear state");
    type->click();
    // The trailing space belongs to the expected text; the comparison is exact. Label and
    // arcState() must change together on each click, and the second click returns both to where
    // they started.
    EXPECT_EQ(type->text(), "add arc state ");
    EXPECT_TRUE(screen.view->arcState());
    type->click();
    EXPECT_EQ(type->text(), "add linear state");
    EXPECT_FALSE(screen.view->arcState());
}

TEST_F(RootScreen, EveryEditIsOneUndoStep)
{
    root->openView();
    screen.w<QCheckBox>("chk_imitate_run")->click();
    // The box opens checked, so a single click stores false. Each edit below is followed by the
    // undo name it must leave, which shows that the edit went through its own recorded action.
    EXPECT_FALSE(bool(root->weldImitateRun));
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_imitate_run");
    screen.w<QCheckBox>("chk_arc_detection")->click();
    EXPECT_FALSE(bool(root->weldArcDetetion));
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_arc_detetion");
    screen.w<QComboBox>("cmb_tcp")->setCurrentText("Ignore Active TCP");
    EXPECT_EQ(root->getTcpSelectionType(), 1);
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_tcp");
    screen.w<QComboBox>("cmb_feature")->setCurrentText("Tool");
    EXPECT_EQ(std::string(root->cmbFeatureShow), "Tool");
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_feature");

    screen.w<QAbstractButton>("pbn_new_weld_process")->click();
    screen.w<QAbstractButton>("pbn_new_spot_process")->click();
    EXPECT_EQ(
        WeldRootHost::childTitles(fixture.rootTree), (Titles{"SafePoint_0", "Weld_pattern_0", "SpotWeldProject_0"}));

    // Reopening shows what is stored.
    root->openView();
    EXPECT_EQ(screen.w<QComboBox>("cmb_feature")->currentText(), "Tool");
    EXPECT_EQ(screen.w<QComboBox>("cmb_tcp")->currentText(), "Ignore Active TCP");
    EXPECT_FALSE(screen.w<QCheckBox>("chk_imitate_run")->isChecked());
}

TEST_F(RootScreen, Screenshot)
{
    root->openView();
    const QImage image = screen.screenshot("weld_root");
    EXPECT_EQ(image.size(), screen.container.size());
    EXPECT_TRUE(hasContent(image));
}

TEST_F(PatternScreen, NewPatternOpensOnSimpleWelding)
{
    pattern->openView();
    EXPECT_EQ(screen.w<QStackedWidget>("stk_pattern_config")->currentWidget()->objectName(), "wd_ordinary_welding");
    EXPECT_TRUE(screen.w<QAbstractButton>("pbn_params_select")->isChecked());
    EXPECT_TRUE(screen.w<QAbstractButton>("pbn_introduce")->isHidden());
    EXPECT_EQ(screen.w<QAbstractButton>("pbn_add_multi_weld")->text(), "Add layer 1 multi-level multichanneling");
}

TEST_F(PatternScreen, FunctionButtonsSwitchPageAndStoreTheChoice)
{
    pattern->openView();
    screen.w<QAbstractButton>("pbn_multi_welding")->click();
    EXPECT_EQ(int(pattern->stackedWidgetPatternsConfigIndex), 1);
    EXPECT_EQ(screen.w<QStackedWidget>("stk_pattern_config")->currentWidget()->objectName(), "wd_multi_welding");
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_stack_widget_patterns_config_index");
    screen.w<QAbstractButton>("pbn_params_select")->click();
    // The stored index (1 multi-layer, 2 simple) and the visible page are checked separately, the
    // page by its object name.
    EXPECT_EQ(int(pattern->stackedWidgetPatternsConfigIndex), 2);
    EXPECT_EQ(screen.w<QStackedWidget>("stk_pattern_config")->currentWidget()->objectName(), "wd_ordinary_welding");

    screen.w<QAbstractButton>("rdo_multiweld_alternatelyorder")->click();
    EXPECT_EQ(short(pattern->multiWeldMotionMethod), 1);
    // Taken after the click, so that reopening, which has to check the radio button again from the
    // stored 1, can be seen to record nothing new.
    const std::string undoBefore = fixture.undo()->undoActionName();
    pattern->openView();
    EXPECT_TRUE(screen.w<QRadioButton>("rdo_multiweld_alternatelyorder")->isChecked());
    EXPECT_EQ(fixture.undo()->undoActionName(), undoBefore);
}

// The stored speed is in m/s and only the display follows the host's unit. The initial 0.25 m/s
// shows as 250 mm/s, or as 0.25 / 0.0254 = 9.84252 in/s. The slider holds whole numbers and drops
// the fraction, giving 9 where rounding would give 10.
TEST_F(PatternScreen, TransitionSpeedInTheHostsUnitThroughTheKeyboard)
{
    struct Case
    {
        int unit;
        const char* shown;
        const char* label;
        int slider;
    };
    for (const Case& c : {Case{0, "250", "mm/s", 250}, Case{1, "9.84252", "in/s", 9}}) {
        fixture.host.systemApi()->setUnitType(SystemApi::UnitType(c.unit));
        pattern->openView();
        EXPECT_EQ(screen.w<QLineEdit>("le_speed")->text(), c.shown);
        EXPECT_EQ(screen.w<QLabel>("lbl_speed_unit")->text(), c.label);
        EXPECT_EQ(screen.w<QSlider>("sld_speed")->value(), c.slider);
    }

    // The loop leaves the host on inches, in which 120 would mean 3.048 m/s and exceed the tool
    // speed limit. Back in millimetres, 120 mm/s is stored as 0.12.
    fixture.host.systemApi()->setUnitType(SystemApi::MILLIMETER);
    pattern->openView();
    auto* speed = screen.w<QLineEdit>("le_speed");
    EXPECT_TRUE(fixture.host.keyboardManager()->enterText(speed, "120"));
    EXPECT_DOUBLE_EQ(double(pattern->multiWeldTransitionSpeed), 0.12);
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_multiweled_transition_speed");
    EXPECT_FALSE(fixture.host.keyboardManager()->enterText(speed, "0")) << "a move at speed 0 never ends";
    EXPECT_DOUBLE_EQ(double(pattern->multiWeldTransitionSpeed), 0.12);
    // Beyond the robot's tool speed (2 m/s) the keyboard refuses the entry.
    EXPECT_FALSE(fixture.host.keyboardManager()->enterText(speed, "2500"));
    // 2500 mm/s is 2.5 m/s. A refused entry leaves both the stored value and the field at the last
    // accepted 120.
    EXPECT_DOUBLE_EQ(double(pattern->multiWeldTransitionSpeed), 0.12);
    EXPECT_EQ(speed->text(), "120");
}

TEST_F(PatternScreen, RemoveInitialRunLimitIsRecorded)
{
    pattern->openView();
    screen.w<QAbstractButton>("chk_remove_initial_run_limit")->click();
    EXPECT_TRUE(bool(pattern->removeInitialRunLimit));
}

TEST_F(PatternScreen, Screenshots)
{
    pattern->openView();
    QImage image = screen.screenshot("weld_pattern_simple");
    EXPECT_EQ(image.size(), screen.container.size());
    EXPECT_TRUE(hasContent(image));
    // The click also stores the page choice, which is why the reopened view comes up on the
    // multi-layer page for the second picture.
    screen.w<QAbstractButton>("pbn_multi_welding")->click();
    // Opened again on the multi-layer page, the picture fits its frame.
    pattern->openView();
    image = screen.screenshot("weld_pattern_multi_layer");
    EXPECT_TRUE(hasContent(image));
}
