// The seam screens, headless: refills that record nothing, edits through the
// host's keyboards (units, ranges, names), teaching and moving, the add
// buttons, and a screenshot of each screen.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <cmath>

#include <gtest/gtest.h>
#include <velk_scope/host_system_api.h>
#include <velk_scope/touch_keyboard_manager.h>
#include <velk_scope/user_interface_api.h>

#include "seam/bind/bind_program_node_view.h"
#include "seam/circular/circular_program_node_view.h"
#include "seam/intersection_line/intersection_line_program_node_contribution.h"
#include "seam/intersection_line/intersection_line_program_node_view.h"
#include "seam/linear/linear_program_node_view.h"
#include "seam_host.h"

using namespace seam_test;
using root_test::hasContent;
using root_test::ScreenOf;

namespace {

// Drives the linear, circular, bind and intersection line screens by clicking widgets found by
// object name and by typing through the host's keyboards, then compares the widgets with the
// contribution's fields. Every test builds its own SeamHost, adds a node, wraps it in a ScreenOf
// and calls openView, which fills the widgets from the node. Teaching takes two steps: a click
// asks for a position, and answerPosition on the scripted interaction returned here delivers it.
// Moves end in the same interaction, which remembers the last target.
std::shared_ptr<ScriptedUserInteraction> robot(SeamHost& fixture)
{
    // The cast gives null for any other kind of interaction and the tests dereference the result
    // directly, so the fixture's host has to run with the scripted one.
    return std::dynamic_pointer_cast<ScriptedUserInteraction>(
        fixture.host.viewApiProvider()->getUserInterfaceApi()->getUserInteraction());
}

// An image of the right size can still be blank, so the content is checked as well as the size.
template <typename View>
void checkScreenshot(ScreenOf<View>& screen, const char* name)
{
    const QImage image = screen.screenshot(name);
    EXPECT_EQ(image.size(), screen.container.size());
    EXPECT_TRUE(hasContent(image));
}

} // namespace

TEST(LinearScreen, NewNodeRefillsWithoutRecordingAndTeachEnablesTheMove)
{
    SeamHost fixture;
    auto linear = fixture.addLinear();
    ScreenOf<LinearProgramNodeView> screen(fixture, serviceTypeName<LinearProgramNodeService>(), linear);
    // Adding the node may already have left an undo step, so the state is captured here and
    // compared after openView, rather than expected to be empty. A refill that wrote back to the
    // node through its widgets' change signals would show up as a new action.
    const bool couldUndo = fixture.undo()->canUndo();
    const std::string before = fixture.undo()->undoActionName();
    linear->openView();
    EXPECT_EQ(fixture.undo()->canUndo(), couldUndo);
    EXPECT_EQ(fixture.undo()->undoActionName(), before);
    EXPECT_EQ(screen.w<QStackedWidget>("stk_config_type")->currentIndex(), 0);
    EXPECT_TRUE(screen.w<QRadioButton>("rdo_stop")->isChecked());
    EXPECT_EQ(screen.w<QLineEdit>("le_blend_radius")->text(), "20");
    EXPECT_EQ(screen.w<QLabel>("lbl_blend_radius")->text(), "mm");
    // The radius is filled in even while stop is selected; only its frame is disabled until blend
    // is chosen.
    EXPECT_FALSE(screen.w<QWidget>("frm_blend_radius")->isEnabled());
    EXPECT_FALSE(screen.w<QPushButton>("pbn_movel_to_point")->isEnabled());
    // isHidden reads the widget's own hide flag, so it works although the container has not been
    // shown. isVisible would be false for every widget here.
    EXPECT_TRUE(screen.w<QPushButton>("pbn_add_bind_point")->isHidden());
    EXPECT_EQ(screen.w<QComboBox>("cmb_linear_node")->currentText(), "Linear_0");

    screen.w<QPushButton>("pbn_edit_point")->click();
    // ASSERT, because the move and screenshot checks below mean nothing if no position request was
    // waiting for this answer.
    ASSERT_TRUE(robot(fixture)->answerPosition(true, {0.1, 0, 0.2, 0, 0, 0}));
    EXPECT_TRUE(screen.w<QPushButton>("pbn_movel_to_point")->isEnabled());
    EXPECT_TRUE(linear->isDefined());
    screen.w<QPushButton>("pbn_movel_to_point")->click();
    // The target must be exactly the pose that was taught, which shows that the button uses the
    // stored point.
    EXPECT_EQ(robot(fixture)->lastMoveLineTarget(), (std::vector<double>{0.1, 0, 0.2, 0, 0, 0}));
    checkScreenshot(screen, "seam_linear_screen");

    screen.w<QRadioButton>("rdo_blend")->click();
    // Clicking the radio button writes to the node at once: 1 is the stored value for blend.
    EXPECT_EQ(short(linear->blendType), 1);
    EXPECT_TRUE(screen.w<QWidget>("frm_blend_radius")->isEnabled());
    auto keyboards = fixture.host.keyboardManager();
    EXPECT_TRUE(keyboards->enterText(screen.w<QLineEdit>("le_blend_radius"), "12.5"));
    EXPECT_DOUBLE_EQ(linear->blendRadius, 12.5);
    // A refused entry must leave the node alone: 1500 is rejected and the radius stays at the 12.5
    // entered before.
    EXPECT_FALSE(keyboards->enterText(screen.w<QLineEdit>("le_blend_radius"), "1500"));
    EXPECT_DOUBLE_EQ(linear->blendRadius, 12.5);

    // This text has 17 characters and is refused, while the 9 of "root pass" are accepted.
    EXPECT_FALSE(keyboards->enterText(screen.w<QPushButton>("pbn_rename"), "a name of sixteen"));
    EXPECT_TRUE(keyboards->enterText(screen.w<QPushButton>("pbn_rename"), "root pass"));
    EXPECT_EQ(linear->getTitle(), "root pass");
    // Titles are UTF-8 all the way: a CJK name reads back as typed.
    EXPECT_TRUE(keyboards->enterText(screen.w<QPushButton>("pbn_rename"), QString::fromUtf8("焊缝一")));
    // The view is opened again so that the node list is refilled with the new title before it is
    // read.
    linear->openView();
    EXPECT_EQ(screen.w<QComboBox>("cmb_linear_node")->currentText(), QString::fromUtf8("焊缝一"));

    screen.w<QPushButton>("pbn_add_circular")->click();
    // The two children are the linear node added at the start and the circular one the button has
    // just appended.
    EXPECT_EQ(fixture.weldStartTree->getChildren().size(), 2u);
}

// The node keeps millimetres whatever the screen shows, so each entry is converted on the way in
// and on the way out.
TEST(LinearScreen, InchModeShowsAndTakesInchesAndStoresMillimetres)
{
    SeamHost fixture;
    // The unit is set before the screen is built, so labels, fields and keyboards start out in
    // inches.
    fixture.host.systemApi()->setUnitType(SystemApi::INCH);
    auto linear = fixture.addLinear();
    ScreenOf<LinearProgramNodeView> screen(fixture, serviceTypeName<LinearProgramNodeService>(), linear);
    linear->openView();
    EXPECT_EQ(screen.w<QLabel>("lbl_blend_radius")->text(), "in");
    // The default of 20 mm divided by 25.4 is 0.78740157, shown with six significant digits.
    EXPECT_EQ(screen.w<QLineEdit>("le_blend_radius")->text(), "0.787402");
    screen.w<QRadioButton>("rdo_blend")->click();
    auto keyboards = fixture.host.keyboardManager();
    EXPECT_TRUE(keyboards->enterText(screen.w<QLineEdit>("le_blend_radius"), "2"));
    // 2 in times 25.4 is 50.8 mm; the tolerance allows for floating-point rounding in the
    // conversion.
    EXPECT_NEAR(linear->blendRadius, 50.8, 1e-9);
    // 40 in would be 1016 mm, so the range has to be applied in the shown unit too; 40 taken as
    // millimetres would be an ordinary radius.
    EXPECT_FALSE(keyboards->enterText(screen.w<QLineEdit>("le_blend_radius"), "40"));
    linear->openView();
    // Reopening proves both that the refused 40 was not stored and that 50.8 mm converts back to a
    // plain 2.
    EXPECT_EQ(screen.w<QLineEdit>("le_blend_radius")->text(), "2");
}

TEST(LinearScreen, SaysWhyAWeaveCannotBeWritten)
{
    SeamHost fixture;
    auto linear = fixture.addLinear();
    CraftParam row = plainRow();
    row.craft_weave = 3; // crescent with no frequency: no step
    // The row is in place before openView, so the refill already works with the weave that has no
    // step.
    fixture.setRows({row});
    ScreenOf<LinearProgramNodeView> screen(fixture, serviceTypeName<LinearProgramNodeService>(), linear);
    linear->openView();
    EXPECT_FALSE(screen.w<QLabel>("lbl_weave_problem")->isHidden());
    EXPECT_FALSE(screen.w<QLabel>("lbl_weave_problem")->text().isEmpty());
}

// One edit button and one move button serve both points of the arc. The combo box decides which
// point they act on: index 0 is the via point, index 1 the end point.
TEST(CircularScreen, PointSelectionTeachingDiagramAndOptions)
{
    SeamHost fixture;
    auto circular = fixture.addCircular();
    ScreenOf<CircularProgramNodeView> screen(fixture, serviceTypeName<CircularProgramNodeService>(), circular);
    circular->openView();
    EXPECT_EQ(screen.w<QPushButton>("pbn_edit_point")->text(), "Edit Via Point");
    EXPECT_TRUE(screen.w<QRadioButton>("rdo_unconstrained")->isChecked());
    EXPECT_FALSE(screen.w<QCheckBox>("chk_full_circle")->isChecked());
    EXPECT_FALSE(screen.w<QPushButton>("pbn_movel_to_point")->isEnabled());
    EXPECT_TRUE(screen.w<QPushButton>("pbn_bind_point")->isHidden());

    screen.w<QPushButton>("pbn_edit_point")->click();
    ASSERT_TRUE(robot(fixture)->answerPosition(true, {0.1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(circular->viaPositionAccess);
    EXPECT_TRUE(screen.w<QPushButton>("pbn_movel_to_point")->isEnabled()) << "the taught via point is reachable";
    screen.w<QPushButton>("pbn_movel_to_point")->click();
    EXPECT_EQ(robot(fixture)->lastMoveLineTarget(), (std::vector<double>{0.1, 0, 0, 0, 0, 0}));
    screen.w<QComboBox>("cmb_edit_point_select")->setCurrentIndex(1);
    EXPECT_EQ(short(circular->currentPositionIndex), 1);
    EXPECT_EQ(screen.w<QPushButton>("pbn_edit_point")->text(), "Edit End Point");
    // The end point is not taught yet, so choosing it disables the move again although the via
    // point is reachable.
    EXPECT_FALSE(screen.w<QPushButton>("pbn_movel_to_point")->isEnabled());
    screen.w<QPushButton>("pbn_edit_point")->click();
    ASSERT_TRUE(robot(fixture)->answerPosition(true, {0.2, 0, 0, 0, 0, 0}));
    // The node counts as defined here, once the via point and the end point have both been taught.
    EXPECT_TRUE(circular->isDefined());
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_pose");

    screen.w<QRadioButton>("rdo_fixed")->click();
    EXPECT_TRUE(circular->fixCircleType);
    screen.w<QCheckBox>("chk_full_circle")->click();
    EXPECT_TRUE(circular->fullCircleType);
    screen.w<QRadioButton>("rdo_blend")->click();
    EXPECT_TRUE(fixture.host.keyboardManager()->enterText(screen.w<QLineEdit>("le_blend_radius"), "5"));
    EXPECT_DOUBLE_EQ(circular->blendRadius, 5.0);
    // Opening the view again refills the widgets, so the screenshot shows what the node stored and
    // not just what was clicked.
    circular->openView();
    checkScreenshot(screen, "seam_circular_screen");
}

// Joint and linear moves each keep their own speed and blend. The screen shows degrees or
// millimetres, while the node stores radians and metres.
TEST(BindScreen, MoveTypesKeepTheirOwnValuesInTheShownUnits)
{
    SeamHost fixture;
    auto bind = fixture.addBindFolder(2)[0];
    ScreenOf<BindProgramNodeView> screen(fixture, serviceTypeName<BindProgramNodeService>(), bind);
    bind->openView();
    EXPECT_TRUE(screen.w<QPushButton>("pbn_moveJ")->isChecked());
    EXPECT_EQ(screen.w<QLineEdit>("le_speed")->text(), "60");
    EXPECT_EQ(screen.w<QLabel>("lbl_speed_unit")->text(), "°/s");
    EXPECT_EQ(screen.w<QLineEdit>("le_acceleration")->text(), "80");
    EXPECT_TRUE(screen.w<QRadioButton>("rdo_stop")->isChecked());
    EXPECT_FALSE(screen.w<QWidget>("frm_blend_radius")->isEnabled());
    EXPECT_FALSE(screen.w<QPushButton>("pbn_moveJ_to_point")->isEnabled());
    EXPECT_EQ(screen.w<QComboBox>("cmb_waypoints")->currentText(), "BindPoint_0");

    auto keyboards = fixture.host.keyboardManager();
    EXPECT_TRUE(keyboards->enterText(screen.w<QLineEdit>("le_speed"), "90"));
    // 90 degrees per second are stored as pi/2 radians per second.
    EXPECT_NEAR(bind->bindMovejSpeed, M_PI / 2, 1e-12);

    screen.w<QPushButton>("pbn_moveL")->click();
    // The linear move shows its own 250 mm/s, untouched by the 90 just entered for the joint move.
    EXPECT_EQ(screen.w<QLineEdit>("le_speed")->text(), "250");
    EXPECT_EQ(screen.w<QLabel>("lbl_speed_unit")->text(), "mm/s");
    EXPECT_EQ(screen.w<QRadioButton>("rdo_own")->text(), "Tool speed:");
    screen.w<QRadioButton>("rdo_blend")->click();
    EXPECT_TRUE(keyboards->enterText(screen.w<QLineEdit>("le_blend_radius"), "10"));
    // 10 mm are stored as 0.01 m. This differs from the linear and circular nodes, whose
    // blendRadius is in millimetres.
    EXPECT_DOUBLE_EQ(bind->bindMovelBlend, 0.01);
    EXPECT_FALSE(keyboards->enterText(screen.w<QLineEdit>("le_blend_radius"), "0.2"));

    screen.w<QPushButton>("pbn_moveJ")->click();
    // The 90 comes back from radians, so it is compared as a number with a tolerance and not as
    // text.
    EXPECT_NEAR(screen.w<QLineEdit>("le_speed")->text().toDouble(), 90, 1e-9);

    screen.w<QPushButton>("pbn_edit_point")->click();
    ASSERT_TRUE(robot(fixture)->answerPosition(true, {0.3, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(screen.w<QPushButton>("pbn_moveJ_to_point")->isEnabled());
    EXPECT_TRUE(keyboards->enterText(screen.w<QPushButton>("pbn_icon"), "lift"));
    EXPECT_EQ(bind->getTitle(), "lift");
    screen.w<QPushButton>("pbn_newbind_point")->click();
    // The folder started with two bind points, and the button adds the third beside them.
    EXPECT_EQ(fixture.treeOf(bind.get())->getParent()->getChildren().size(), 3u);
    checkScreenshot(screen, "seam_bind_screen");
}

TEST(IntersectionLineScreen, StoresOnlyAcceptedValuesAndTeachesWithoutTheOffset)
{
    SeamHost fixture;
    auto node = fixture.append<IntersectionLineProgramNodeService, IntersectionLineProgramNodeContribution>(
        fixture.weldStartTree);
    ScreenOf<IntersectionLineProgramNodeView> screen(
        fixture, serviceTypeName<IntersectionLineProgramNodeService>(), node);
    node->openView();
    EXPECT_EQ(screen.w<QLineEdit>("le_acc")->text(), "0.08");
    EXPECT_EQ(screen.w<QLineEdit>("le_zhouxian_angle")->text(), "0.79");
    // The field shows the default 0.08 although the data model holds no such key: opening the
    // screen must not write defaults.
    EXPECT_FALSE(node->dataModel()->isSet("acceleration"));

    // setText bypasses the keyboard and its range check, so these lines test what the screen
    // itself accepts while the text changes.
    screen.w<QLineEdit>("le_speed")->setText("0.2");
    EXPECT_DOUBLE_EQ(node->speed, 0.2);
    screen.w<QLineEdit>("le_acc")->setText("");
    // An empty field is no number, so the node keeps 0.08.
    EXPECT_DOUBLE_EQ(node->acceleration, 0.08);
    screen.w<QLineEdit>("le_big_radius")->setText("-1");
    // A negative radius is not stored, and the problem label appears instead.
    EXPECT_DOUBLE_EQ(node->mainPipeRadius, 0.05);
    EXPECT_FALSE(screen.w<QLabel>("lbl_input_problem")->isHidden());
    EXPECT_FALSE(fixture.host.keyboardManager()->enterText(screen.w<QLineEdit>("le_zhouxian_angle"), "4"));

    screen.w<QPushButton>("pbn_waypoint_2")->click();
    // The pose, joints and offset differ from each other, so a mix-up between them would show. The
    // nines are the tool offset, which must be stored as zeros.
    ASSERT_TRUE(robot(fixture)->answerPosition(true, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(std::vector<double>(node->waypoint2Pose), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(std::vector<double>(node->waypoint2TcpOffset), std::vector<double>(6, 0.0));
    screen.w<QPushButton>("pbn_move3")->click();
    EXPECT_EQ(robot(fixture)->lastMoveLineTarget(), std::vector<double>(6, 0.0));
    checkScreenshot(screen, "seam_intersection_line_screen");
}

TEST(IntersectionLineScript, OneLineOfSixValuesPerPointWhateverIsStored)
{
    SeamHost fixture;
    auto node = fixture.append<IntersectionLineProgramNodeService, IntersectionLineProgramNodeContribution>(
        fixture.weldStartTree);
    EXPECT_EQ(node->getTitle(), "IntersectionLine");
    EXPECT_TRUE(node->isDefined());
    EXPECT_EQ(SeamHost::scriptOf(*node),
        Lines{"moveIntersection({{0,0,0,0,0,0},{0,0,0,0,0,0},{0,0,0,0,0,0}},0.08,0.1,0.05,0.03,0.01,0.79)"});
    // A stored pose that is too short is padded with zeros, so {1, 2} is written as {1,2,0,0,0,0}
    // and the point still has six values.
    node->waypoint1Pose = std::vector<double>{1, 2};
    // The speed is the second number after the points; 0.123456789 is written rounded, as
    // 0.123457.
    node->speed = 0.123456789;
    EXPECT_EQ(SeamHost::scriptOf(*node),
        Lines{"moveIntersection({{1,2,0,0,0,0},{0,0,0,0,0,0},{0,0,0,0,0,0}},0.08,0.123457,0.05,0.03,0.01,0.79)"});
}
