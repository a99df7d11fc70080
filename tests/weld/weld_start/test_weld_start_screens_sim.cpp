// The weld start, weld-parameters and multi-layer screens in the host,
// driven through the host's keyboards and teach requests, with a picture of
// each.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <cmath>

#include <gtest/gtest.h>

#include "program_root/multi_weld/multi_weld_program_node_view.h"
#include "seam/circular/circular_program_node_view.h"
#include "seam/linear/linear_program_node_view.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_view.h"
#include "weld_start/weld_start/weldstart_program_node_view.h"
#include "weld_start_host.h"

using namespace weldstart_test;

namespace {

// Each test builds its own fixture, a host with process rows and a pattern, opens one node's
// screen over it through ScreenOf, and then acts as a user would: typing through keyboards,
// clicking buttons, choosing list items and answering teach requests. Results are checked on both
// sides, on the widgets and on the node's fields or the undo action name. Node or installation
// values set directly are put in place before the screen is built, or are followed by openView()
// so that the open screen shows them.
struct Fixture : WeldStartHost
{
    Fixture()
    {
        // The two rows have ids 3 and 5. With "No" in front, a process-row list over them holds
        // three items, so index 1 is row 3 and index 2 is row 5; the index is not the id.
        setArcRows({arcRow(3, 180, 22, 100, 18, 0.3), arcRow(5, 150, 20, 0, 0, 0)});
        buildPattern();
    }
    // Returns whether the keyboard took the text. The limit checks rest on this result: for the
    // tool speed "100" gives true and "5000" gives false.
    bool enter(QWidget* field, const QString& text) { return host.keyboardManager()->enterText(field, text); }
};

// Checks that the picture has the size of the screen's container and is not blank. No reference
// picture is compared, so a changed layout passes here and has to be looked at by eye.
template <typename View>
void expectPicture(ScreenOf<View>& screen, const QString& name)
{
    const QImage image = screen.screenshot(name);
    EXPECT_EQ(image.size(), screen.container.size()) << name.toStdString();
    EXPECT_TRUE(hasContent(image)) << name.toStdString();
}

using WeldStartScreen = ScreenOf<WeldStartProgramNodeView>;
using ParamsScreen = ScreenOf<WeldParametersProgramNodeView>;
using MultiWeldScreen = ScreenOf<MultiWeldProgramNodeView>;

// Adds a multi-layer pass to the pattern and finds it by searching the tree's children. The result
// is null when no child is such a pass, which both helpers that receive it assert against.
std::shared_ptr<MultiWeldProgramNodeContribution> addPass(Fixture& f)
{
    f.pattern->addMultiWelProgramNode();
    std::shared_ptr<MultiWeldProgramNodeContribution> pass;
    // The loop runs on after a match, so the last pass among the children wins.
    for (const auto& child : f.patternTree->getChildren())
        if (auto found = WeldStartHost::contributionOf<MultiWeldProgramNodeContribution>(child))
            pass = found;
    return pass;
}

// Takes the last child of the weld start, so a segment must have been added first: back() needs a
// child to be there. The caller names the type it has just added.
template <typename Contribution>
std::shared_ptr<Contribution> lastSegment(Fixture& f)
{
    return WeldStartHost::contributionOf<Contribution>(f.weldStartTree->getChildren().back());
}

// The host answers a teach when the user is done, and the screen that asked
// may be gone by then: the answer must not reach it.
template <typename View, typename Service>
void teachThenClose(Fixture& f, std::shared_ptr<ProgramNodeContribution> node, const char* teachButton)
{
    // A failed ASSERT leaves only this helper, not the test that called it; checks after the call
    // still run.
    ASSERT_TRUE(node);
    // Read before the screen opens, so the comparison at the end covers opening, asking and
    // answering alike.
    const std::string before = f.undo()->undoActionName();
    {
        // The inner block ends the screen's life while its teach request is still open. Without it
        // the answer would reach a living screen and the case would not be tested.
        ScreenOf<View> screen(f, serviceTypeName<Service>(), node);
        screen.template w<QAbstractButton>(teachButton)->click();
    }
    // The first list is the pose, the second the six joint angles. The result is asserted because
    // the test proves nothing unless the host takes the answer.
    ASSERT_TRUE(f.interaction->answerPosition(true, {0.5, 0.1, 0.2, 3.14, 0, 0}, {0, -1, 1.5, 0, 1.57, 0}));
    EXPECT_EQ(f.undo()->undoActionName(), before) << "nothing taught through " << teachButton;
}

} // namespace

// One node is shown three ways: as a tool move in millimetres, as the same move in inches, and as
// a joint move in degrees. Only the display may change, so the expected numbers come from the same
// stored values.
TEST(WeldStartScreen, ShowsTheNodeWithoutWritingIt)
{
    Fixture f;
    const std::string before = f.undo()->undoActionName();
    WeldStartScreen screen(f, serviceTypeName<WeldStartProgramNodeService>(), f.weldStart);
    EXPECT_EQ(f.undo()->undoActionName(), before) << "a refresh records nothing";
    EXPECT_EQ(screen.w<QLineEdit>("le_speed")->text(), "250");
    EXPECT_EQ(screen.w<QLabel>("lbl_speed_unit")->text(), "mm/s");
    EXPECT_EQ(screen.w<QLineEdit>("le_acceleration")->text(), "1200");
    EXPECT_EQ(screen.w<QAbstractButton>("rdo_own")->text(), "Tool speed:");
    EXPECT_EQ(screen.w<QLabel>("lbl_acceleration")->text(), "Tool acceleration:");
    auto* craft = screen.w<QComboBox>("cmb_craft_id");
    // Asserted before items are read by index: "No" and the rows 3 and 5 make three.
    ASSERT_EQ(craft->count(), 3);
    EXPECT_EQ(craft->itemText(0), "No");
    EXPECT_EQ(craft->currentText(), "3");
    EXPECT_EQ(screen.w<QComboBox>("cmb_waypoints")->currentText(), "Weldstart_0");
    // The start point has not been taught yet, so there is nothing to move to.
    // ProcessRowTrackAndTeach sees the same button enabled after a teach.
    EXPECT_FALSE(screen.w<QWidget>("pbn_moveJ_to_point")->isEnabled());
    expectPicture(screen, "weld_start");

    // The screen stays open; openView() on the node makes it show the new unit. 250 mm/s divided
    // by 25.4 reads 9.84252 with six significant digits, the format the field must match exactly.
    f.host.systemApi()->setUnitType(tesk::velk_scope::SystemApi::INCH);
    f.weldStart->openView();
    EXPECT_EQ(screen.w<QLineEdit>("le_speed")->text(), QString::number(250 / 25.4, 'g', 6));
    EXPECT_EQ(screen.w<QLabel>("lbl_speed_unit")->text(), "in/s");

    // The two flags are separate fields, so both are set to keep exactly one move chosen.
    f.weldStart->movel_is_select = false;
    f.weldStart->movej_is_select = true;
    f.host.systemApi()->setUnitType(tesk::velk_scope::SystemApi::MILLIMETER);
    f.weldStart->openView();
    EXPECT_EQ(screen.w<QLineEdit>("le_speed")->text(), "60");
    EXPECT_EQ(screen.w<QLabel>("lbl_speed_unit")->text(), "°/s");
    EXPECT_EQ(screen.w<QLineEdit>("le_acceleration")->text(), "80");
}

// Each entry is checked in the node, not just in the field, and a refused entry must leave the
// stored value as it was.
TEST(WeldStartScreen, KeyboardsStoreSpeedAccelerationAndName)
{
    Fixture f;
    WeldStartScreen screen(f, serviceTypeName<WeldStartProgramNodeService>(), f.weldStart);
    // The field takes mm/s while the node stores m/s, so 100 becomes 0.1.
    ASSERT_TRUE(f.enter(screen.w<QLineEdit>("le_speed"), "100"));
    EXPECT_DOUBLE_EQ(f.weldStart->weldstart_movel_speed, 0.1);
    EXPECT_EQ(f.undo()->undoActionName(), "set_speed");
    EXPECT_FALSE(f.enter(screen.w<QLineEdit>("le_speed"), "5000")) << "above the robot's tool speed";
    EXPECT_DOUBLE_EQ(f.weldStart->weldstart_movel_speed, 0.1);
    ASSERT_TRUE(f.enter(screen.w<QLineEdit>("le_acceleration"), "500"));
    EXPECT_DOUBLE_EQ(f.weldStart->weldstart_movel_acc, 0.5);

    // The rename keyboard belongs to a button, not to a line edit. A name of 15 bytes is taken and
    // one of 16 refused, and the waypoint list must follow the new title.
    auto* rename = screen.w<QWidget>("pbn_icon");
    EXPECT_TRUE(f.enter(rename, "ABCDEFGHIJKLMNO"));
    EXPECT_EQ(f.weldStart->getTitle(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(screen.w<QComboBox>("cmb_waypoints")->currentText(), "ABCDEFGHIJKLMNO");
    EXPECT_FALSE(f.enter(rename, "ABCDEFGHIJKLMNOP")) << "16 bytes";
    // The limit counts UTF-8 bytes, not characters: seven ideographs at three bytes each make 21,
    // over the limit although the name looks short.
    EXPECT_FALSE(f.enter(rename, QString::fromUtf8("焊接起点焊接起"))) << "seven ideographs are 21 bytes";
}

// The fields show the move chosen by one pair of keys and store into the
// move chosen by another; a stored program may have them disagree. A typed
// value is converted by the key it is stored under, whatever the fields
// show, so a joint value never lands in a tool key or the other way round.
TEST(WeldStartScreen, ATypedValueIsConvertedByTheKeyItIsStoredUnder)
{
    // One combination of the move shown, the move stored into and the unit, with the SI values
    // expected in the keys of the stored move.
    struct Case
    {
        bool showsLinear; // movel_is_select (movej_is_select the other)
        bool storesLinear; // pbn_movel_select (pbn_movej_select the other)
        SystemApi::UnitType unit;
        double speed; // what typing 7 stores, in the SI unit of its key
        double acceleration; // what typing 9 stores
    };
    // Factors from the typed unit to SI. Typing 7 stores 0.007 m/s in millimetres, 0.1778 m/s in
    // inches, and about 0.1222 rad/s for a joint move.
    const double mm = 1e-3;
    const double inch = 25.4e-3;
    const double degree = M_PI / 180;
    // All eight combinations of the two moves and two units. In the first four the shown and
    // stored moves agree, in the last four they do not. The length unit matters only when storing
    // a tool move; joint rows expect degrees under both units. For example, showing MoveJ but
    // storing MoveL in inches must give 7 * 0.0254 = 0.1778, not 7 degrees in radians.
    const std::vector<Case> cases{
        {true, true, SystemApi::MILLIMETER, 7 * mm, 9 * mm},
        {true, true, SystemApi::INCH, 7 * inch, 9 * inch},
        {false, false, SystemApi::MILLIMETER, 7 * degree, 9 * degree},
        {false, false, SystemApi::INCH, 7 * degree, 9 * degree},
        {false, true, SystemApi::MILLIMETER, 7 * mm, 9 * mm},
        {false, true, SystemApi::INCH, 7 * inch, 9 * inch},
        {true, false, SystemApi::MILLIMETER, 7 * degree, 9 * degree},
        {true, false, SystemApi::INCH, 7 * degree, 9 * degree},
    };
    for (const Case& c : cases) {
        // Names the combination in any failure message, since every case fails on the same lines.
        SCOPED_TRACE(std::string("shows ") + (c.showsLinear ? "MoveL" : "MoveJ") + ", stores "
            + (c.storesLinear ? "MoveL" : "MoveJ") + (c.unit == SystemApi::INCH ? ", inch" : ", mm"));
        // A fresh fixture for each case keeps values typed in one from passing as results of the
        // next.
        Fixture f;
        auto& node = *f.weldStart;
        node.movel_is_select = c.showsLinear;
        node.movej_is_select = !c.showsLinear;
        node.pbn_movel_select = c.storesLinear;
        node.pbn_movej_select = !c.storesLinear;
        f.host.systemApi()->setUnitType(c.unit);
        // The keys of the move not stored into, read before anything is typed. They are compared
        // exactly at the end, as an untouched value has no rounding; the converted ones are
        // allowed 1e-12.
        const double untouchedSpeed = c.storesLinear ? node.weldstart_movej_speed : node.weldstart_movel_speed;
        const double untouchedAcc = c.storesLinear ? node.weldstart_movej_acc : node.weldstart_movel_acc;
        // Built only after the flags and the unit are set, so it opens in the state of the case
        // and needs no openView().
        WeldStartScreen screen(f, serviceTypeName<WeldStartProgramNodeService>(), f.weldStart);

        ASSERT_TRUE(f.enter(screen.w<QLineEdit>("le_speed"), "7"));
        ASSERT_TRUE(f.enter(screen.w<QLineEdit>("le_acceleration"), "9"));
        EXPECT_NEAR(c.storesLinear ? node.weldstart_movel_speed : node.weldstart_movej_speed, c.speed, 1e-12);
        EXPECT_NEAR(c.storesLinear ? node.weldstart_movel_acc : node.weldstart_movej_acc, c.acceleration, 1e-12);
        EXPECT_EQ(c.storesLinear ? node.weldstart_movej_speed : node.weldstart_movel_speed, untouchedSpeed);
        EXPECT_EQ(c.storesLinear ? node.weldstart_movej_acc : node.weldstart_movel_acc, untouchedAcc);
    }
}

TEST(WeldStartScreen, ProcessRowTrackAndTeach)
{
    Fixture f;
    WeldStartScreen screen(f, serviceTypeName<WeldStartProgramNodeService>(), f.weldStart);
    auto* craft = screen.w<QComboBox>("cmb_craft_id");
    // Index 2 is the row with id 5, and index 0 is "No", stored as -1.
    craft->setCurrentIndex(2);
    EXPECT_EQ(f.weldStart->parameterID, 5);
    craft->setCurrentIndex(0);
    EXPECT_EQ(f.weldStart->parameterID, -1);
    EXPECT_EQ(f.undo()->undoActionName(), "set_parameterID");

    auto* track = screen.w<QComboBox>("cmb_track_type");
    // The track type decides what the add button creates: type 1 relabels it "+Circular", and the
    // click must add a circular segment as the first child. The linear button then adds a second
    // child while the track type is still circular.
    track->setCurrentIndex(1);
    EXPECT_EQ(int(f.weldStart->cmb_weld_track), 1);
    EXPECT_EQ(screen.w<QAbstractButton>("pbn_add_track")->text(), "+Circular");
    screen.w<QAbstractButton>("pbn_add_track")->click();
    ASSERT_EQ(f.weldStartTree->getChildren().size(), 1u);
    EXPECT_TRUE(WeldStartHost::contributionOf<CircularProgramNodeContribution>(f.weldStartTree->getChildren().at(0)));
    screen.w<QAbstractButton>("pbn_add_linear")->click();
    EXPECT_EQ(f.weldStartTree->getChildren().size(), 2u);

    // Each click makes a request of its own, so the cancelled one has to be answered before the
    // next is made. Cancelling comes first, while the point is undefined, so that a wrongly stored
    // point would show.
    screen.w<QAbstractButton>("pbn_edit_point")->click();
    ASSERT_TRUE(f.interaction->answerPosition(false));
    EXPECT_FALSE(f.weldStart->weldstart_is_define) << "a cancelled teach changes nothing";
    screen.w<QAbstractButton>("pbn_edit_point")->click();
    ASSERT_TRUE(f.interaction->answerPosition(true, {0.5, 0.1, 0.2, 3.14, 0, 0}, {0, -1, 1.5, 0, 1.57, 0}));
    EXPECT_TRUE(f.weldStart->weldstart_is_define);
    EXPECT_TRUE(screen.w<QWidget>("pbn_moveJ_to_point")->isEnabled());
    // Without a controller the root has no joint angles for the point: no
    // move is asked for rather than one to a made-up target.
    screen.w<QAbstractButton>("pbn_moveJ_to_point")->click();
    EXPECT_FALSE(f.interaction->hasPendingMove());
    expectPicture(screen, "weld_start_taught");
}

// An installation that marks no default row: a weld start made new waits
// for a row. Its list shows no item, not "No", which it was never set to;
// its screen says what it waits for; "No" is stored only when chosen.
TEST(WeldStartScreen, ANewWeldStartUnderNoDefaultRowWaitsUntilARowOrNoIsChosen)
{
    Fixture f;
    // The fixture's constructor has already built a pattern under the earlier default, so the
    // default is cleared and the pattern built again to get a weld start made without one.
    f.install()->defaultId = -1;
    f.buildPattern();
    EXPECT_EQ(f.weldStart->parameterID, WeldStartProgramNodeContribution::kAwaitingRow);
    WeldStartScreen screen(f, serviceTypeName<WeldStartProgramNodeService>(), f.weldStart);
    auto* rows = screen.w<QComboBox>("cmb_craft_id");
    auto* warning = screen.w<QLabel>("lbl_row_warning");
    // This -1 is Qt's index for no current item. It is not the parameterID -1, which means "No"
    // and is shown at index 0.
    EXPECT_EQ(rows->currentIndex(), -1);
    // isVisibleTo() asks whether the label would show if the container did, so the check does not
    // depend on the container being on the display.
    EXPECT_TRUE(warning->isVisibleTo(&screen.container));
    EXPECT_TRUE(warning->text().contains("the installation marks no default row")) << warning->text().toStdString();
    expectPicture(screen, "weld_start_waiting_for_a_row");
    // A default row marked since is not taken by a node made before: what
    // it waits for is a row chosen here, not the installation's.
    f.install()->defaultId = 3;
    f.weldStart->openView();
    EXPECT_EQ(f.weldStart->parameterID, WeldStartProgramNodeContribution::kAwaitingRow);
    EXPECT_EQ(warning->text().toStdString(),
        "This weld start waits for a process row: none has been chosen here since it was made, when the "
        "installation marked no default row it could take. Choose a row here, or \"No\" to run the seam without "
        "an arc; the program does not run until then.");
    // The same reason in the wording used away from the screen: it says "on its screen" where the
    // label says "here". Both texts are compared whole, so a change of wording has to be made here
    // too.
    EXPECT_EQ(f.weldStart->missingRowReason(),
        "it waits for a process row: none has been chosen on its screen since it was made, when the installation "
        "marked no default row it could take (\"No\" runs the seam without an arc)");

    // QComboBox signals a changed index only when the index really changes. Going from no item to
    // 0 is a change; had the list already shown "No", choosing it would signal nothing and the
    // node would go on waiting.
    rows->setCurrentIndex(0);
    EXPECT_EQ(f.weldStart->parameterID, -1) << "\"No\", chosen";
    EXPECT_FALSE(warning->isVisibleTo(&screen.container));
    // Opened again, "No" is now shown as a stored choice, unlike the waiting state, which shows no
    // item.
    f.weldStart->openView();
    EXPECT_EQ(rows->currentIndex(), 0);
}

// A stored weld start naming an id below 0 other than "No" waits for a row
// as for one the table lacks: its list shows no item, not "No", and its
// screen says why.
TEST(WeldStartScreen, AWeldStartNamingAnIdBelow0ShowsNoItemAndSaysWhy)
{
    Fixture f;
    f.buildPattern();
    // Set on the node directly, because the list offers no such id. -7 must be told apart both
    // from -1, which is "No", and from the waiting value, whose warning reads differently.
    f.weldStart->parameterID = -7;
    WeldStartScreen screen(f, serviceTypeName<WeldStartProgramNodeService>(), f.weldStart);
    EXPECT_EQ(screen.w<QComboBox>("cmb_craft_id")->currentIndex(), -1);
    auto* warning = screen.w<QLabel>("lbl_row_warning");
    EXPECT_TRUE(warning->isVisibleTo(&screen.container));
    EXPECT_EQ(warning->text().toStdString(),
        "This weld start waits for a process row: row -7 has an id below 0, which no node can use. Choose a row "
        "here; the program does not run until then.");
}

TEST(WeldParametersScreen, StandardValuesThenTheNodesOwn)
{
    Fixture f;
    // The parameters node is placed in the pattern ahead of the weld start.
    auto paramsTree = f.addBefore(f.patternTree, f.weldStartTree, serviceTypeName<WeldParametersProgramNodeService>());
    auto params = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(paramsTree);
    ParamsScreen screen(f, serviceTypeName<WeldParametersProgramNodeService>(), params);
    auto* current = screen.w<QLineEdit>("le_on_current_para");
    EXPECT_EQ(current->text(), "180");
    EXPECT_EQ(screen.w<QLineEdit>("le_on_repea_times_para")->text(), "3") << "the installation's standard value";
    EXPECT_EQ(screen.w<QLineEdit>("le_on_prepare_time_para")->text(), "10");
    EXPECT_FALSE(current->isEnabled());
    EXPECT_FALSE(screen.w<QWidget>("chk_arc_on")->isVisible());
    // The screen shows the installation's 3 while the node keeps its own 1. Were the shown value
    // written back, the node's own setting would be lost just by looking.
    EXPECT_EQ(short(params->onRepeatTimesPara), 1) << "showing the standard values stores nothing";
    expectPicture(screen, "weld_parameters_standard");

    // Leaving the standard values enables the fields and brings back the node's own numbers, so
    // the repeat count goes from 3 to 1.
    screen.w<QAbstractButton>("rdo_use_standard_param")->setChecked(false);
    EXPECT_TRUE(current->isEnabled());
    EXPECT_EQ(screen.w<QLineEdit>("le_on_repea_times_para")->text(), "1");
    // The limit is tried from both sides: 11 is refused and 10, the largest allowed, is stored.
    EXPECT_FALSE(f.enter(screen.w<QLineEdit>("le_on_repea_times_para"), "11"));
    EXPECT_TRUE(f.enter(screen.w<QLineEdit>("le_on_repea_times_para"), "10"));
    EXPECT_EQ(short(params->onRepeatTimesPara), 10);
    EXPECT_FALSE(f.enter(current, "551"));
    EXPECT_TRUE(f.enter(current, "120"));
    EXPECT_DOUBLE_EQ(params->onCurrentPara, 120.0);

    // The page chosen is stored in the node as well as shown, which is why the off page is still
    // the one in view after the weld type changes below.
    screen.w<QAbstractButton>("pbn_arc_off_param")->click();
    EXPECT_EQ(screen.w<QStackedWidget>("stk_param")->currentWidget()->objectName(), "wd_arc_off_param");
    EXPECT_TRUE(params->pbnArcOffParamSelect);
    expectPicture(screen, "weld_parameters_own_off_page");

    // With weld type 1 the same node shows the laser pages. openView() picks the page anew, and
    // the stored off choice leads to the laser off page.
    f.install()->weldTypeIndex = 1;
    params->openView();
    EXPECT_EQ(screen.w<QStackedWidget>("stk_param")->currentWidget()->objectName(), "wd_laser_off_param");
    EXPECT_FALSE(f.enter(screen.w<QLineEdit>("le_peak_power"), "11"));
}

// Follows one pass through choosing a bead, teaching it, moving to it, and setting speed and row.
// The chosen bead decides where a teach is stored and which point the move buttons use.
TEST(MultiWeldScreen, BeadsTeachSpeedAndRow)
{
    Fixture f;
    f.pattern->addMultiWelProgramNode();
    std::shared_ptr<MultiWeldProgramNodeContribution> pass;
    for (const auto& child : f.patternTree->getChildren())
        if (auto found = WeldStartHost::contributionOf<MultiWeldProgramNodeContribution>(child))
            pass = found;
    ASSERT_TRUE(pass);
    MultiWeldScreen screen(f, serviceTypeName<MultiWeldProgramNodeService>(), pass);
    auto* beads = screen.w<QComboBox>("cmb_current_layers_weldbead");
    ASSERT_EQ(beads->count(), 2);
    // The text counts beads from 1 and the list from 0, so index 1 reads as bead 2.
    EXPECT_EQ(beads->itemText(1), "Set the 2 Weld beads start point");
    EXPECT_EQ(screen.w<QLabel>("lbl_description")->text(),
        "Multi-level multi-channel 2 requires 2 starting points to be set");
    EXPECT_EQ(screen.w<QLineEdit>("le_speed")->text(), "250");
    EXPECT_FALSE(screen.w<QWidget>("pbn_moveL_to_point")->isEnabled());

    beads->setCurrentIndex(1);
    EXPECT_EQ(short(pass->startPositionIndex), 1);
    screen.w<QAbstractButton>("pbn_edit_waypoint")->click();
    // Pose and joint angles are given different numbers so that a mix-up shows: the joint move
    // below must ask for the six 0.3 values and the line move for the pose.
    ASSERT_TRUE(f.interaction->answerPosition(true, {0.5, 0.01, 0.2, 3.14, 0, 0}, std::vector<double>(6, 0.3)));
    EXPECT_EQ(pass->getMultiWeldStartingPose().at(1), (std::vector<double>{0.5, 0.01, 0.2, 3.14, 0, 0}));
    EXPECT_TRUE(screen.w<QWidget>("pbn_moveL_to_point")->isEnabled()) << "a freshly taught bead is reachable";
    screen.w<QAbstractButton>("pbn_moveJ_to_point")->click();
    EXPECT_EQ(f.interaction->lastMoveJointTarget(), std::vector<double>(6, 0.3));
    screen.w<QAbstractButton>("pbn_moveL_to_point")->click();
    EXPECT_EQ(f.interaction->lastMoveLineTarget(), (std::vector<double>{0.5, 0.01, 0.2, 3.14, 0, 0}));
    // The move buttons follow the chosen bead, not the pass as a whole: with only index 1 taught,
    // they go off at index 0.
    beads->setCurrentIndex(0);
    EXPECT_FALSE(screen.w<QWidget>("pbn_moveJ_to_point")->isEnabled()) << "the first bead is not taught";
    beads->setCurrentIndex(1);

    ASSERT_TRUE(f.enter(screen.w<QLineEdit>("le_speed"), "100"));
    EXPECT_DOUBLE_EQ(pass->transitionSpeed, 0.1);
    EXPECT_FALSE(f.enter(screen.w<QLineEdit>("le_speed"), "0")) << "a move at speed 0 never ends";
    EXPECT_DOUBLE_EQ(pass->transitionSpeed, 0.1);
    auto* rows = screen.w<QComboBox>("cmb_technology");
    ASSERT_EQ(rows->count(), 3);
    rows->setCurrentIndex(2);
    EXPECT_EQ(pass->parameterID, 5);
    expectPicture(screen, "multi_weld");
}

namespace {

// The process-row list of a screen over the rows 0 and 3: the first item is
// no row, which the node stores as -1; any other item is the row of that
// id, also a row whose id is 0 (a stored installation may hold one), so no
// row and row 0 are never taken for each other. A row gone is shown as
// `goneShownAs`: the weld start, which waits for a row then, shows no item
// rather than "No", which it does not strike with.
template <typename View, typename Service, typename Node>
void expectRowList(Fixture& f, const std::shared_ptr<Node>& node, const char* list, int goneShownAs)
{
    // addPass() can hand over null when it finds no pass, and the node is used from here on.
    ASSERT_TRUE(node);
    ScreenOf<View> screen(f, serviceTypeName<Service>(), node);
    auto* rows = screen.template w<QComboBox>(list);
    ASSERT_EQ(rows->count(), 3);
    EXPECT_EQ(rows->itemText(1), "0");
    // The order 1, 2, 0 makes each choice differ from the one before, as QComboBox signals nothing
    // when the index stays the same.
    rows->setCurrentIndex(1);
    EXPECT_EQ(node->parameterID, 0) << "the row whose id is 0";
    rows->setCurrentIndex(2);
    EXPECT_EQ(node->parameterID, 3);
    rows->setCurrentIndex(0);
    EXPECT_EQ(node->parameterID, -1) << "no row";
    EXPECT_EQ(f.undo()->undoActionName(), "set_parameterID");

    // Shown as stored: row 0 as its row, no row as the first item.
    for (const auto& [stored, shown] : std::vector<std::pair<int, int>>{{0, 1}, {-1, 0}, {9, goneShownAs}, {3, 2}}) {
        // Stored behind the screen's back and then shown. Id 9 is in no row and stands for a row
        // gone.
        node->parameterID = stored;
        node->openView();
        EXPECT_EQ(rows->currentIndex(), shown) << "stored " << stored;
        // Filling the list moves its index, which must not count as a choice. For a pass, id 9 is
        // shown at index 0; taken as a choice, that would overwrite 9 with -1.
        EXPECT_EQ(node->parameterID, stored) << "showing changes nothing";
    }
    // Only for a node that shows no item for a missing row. There, choosing index 0 is a change
    // from -1 and must store "No". Where the list already stands at 0, setting 0 again would
    // signal nothing.
    if (goneShownAs < 0) {
        node->parameterID = 9;
        node->openView();
        rows->setCurrentIndex(0);
        EXPECT_EQ(node->parameterID, -1) << "no row chosen in place of a row gone";
    }
}

} // namespace

TEST(ProcessRowLists, TheFirstItemIsNoRowAndEveryOtherItsRowsId)
{
    // Id 0 is included on purpose: it sits at index 1, so code that mixes up index, id and "no
    // row" fails.
    const std::vector<CraftParam> rows{arcRow(0, 110, 20, 0, 0, 0), arcRow(3, 180, 22, 100, 18, 0.3)};
    {
        SCOPED_TRACE("weld start");
        Fixture f;
        // Replaces the fixture's own rows before any screen is opened, so the list is filled from
        // these.
        f.setArcRows(rows);
        // The last argument is the index expected for a missing row: -1, no item, for the weld
        // start, and 0, the first item, for the pass below.
        expectRowList<WeldStartProgramNodeView, WeldStartProgramNodeService>(f, f.weldStart, "cmb_craft_id", -1);
    }
    {
        SCOPED_TRACE("multi-layer pass");
        Fixture f;
        f.setArcRows(rows);
        expectRowList<MultiWeldProgramNodeView, MultiWeldProgramNodeService>(f, addPass(f), "cmb_technology", 0);
    }
}

// The same late answer is tried on four kinds of node that teach a point, each in its own fixture
// so that no undo entry carries over.
TEST(TaughtPointScreens, ATeachAnsweredAfterTheScreenClosedChangesNothing)
{
    {
        Fixture f;
        teachThenClose<WeldStartProgramNodeView, WeldStartProgramNodeService>(f, f.weldStart, "pbn_edit_point");
        EXPECT_FALSE(f.weldStart->weldstart_is_define);
    }
    {
        Fixture f;
        auto pass = addPass(f);
        teachThenClose<MultiWeldProgramNodeView, MultiWeldProgramNodeService>(f, pass, "pbn_edit_waypoint");
    }
    {
        Fixture f;
        // The segment is added before teachThenClose() reads the undo name, so adding it is not
        // mistaken for a taught point.
        f.weldStart->addLinear();
        teachThenClose<LinearProgramNodeView, LinearProgramNodeService>(
            f, lastSegment<LinearProgramNodeContribution>(f), "pbn_edit_point");
    }
    {
        Fixture f;
        f.weldStart->addCircular();
        teachThenClose<CircularProgramNodeView, CircularProgramNodeService>(
            f, lastSegment<CircularProgramNodeContribution>(f), "pbn_edit_point");
    }
}

// A stored value the node cannot read is named above its screen, whose
// field shows the default in its place; set anew on the screen, the note
// goes. Before, the row list showed "No" as if it were stored.
TEST(WeldStartScreen, AStoredValueItCannotReadIsNamedAboveItsFieldsUntilSetAnew)
{
    Fixture f;
    // Written through the model because the node's parameterID takes whole numbers; this puts a
    // value in store that the field cannot read.
    f.weldStart->m_model->set("parameterID", 1.5);
    // The node itself must name the key and value before any screen is open; the note on the
    // screen is checked separately.
    EXPECT_NE(f.weldStart->whyNotDefined().find("key 'parameterID' holds the number 1.5"), std::string::npos);
    WeldStartScreen screen(f, serviceTypeName<WeldStartProgramNodeService>(), f.weldStart);
    // Looked up by object name within the container. findChild() gives null when there is no such
    // label, hence the assert before it is used.
    auto* note = screen.container.findChild<QLabel*>("lbl_unreadable_stored_values");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(&screen.container));
    EXPECT_EQ(note->text().toStdString(),
        "Stored values of this node cannot be read: key 'parameterID' holds the number 1.5, not a whole number. Its "
        "fields show their defaults in their place, and the program cannot run until each is set anew.");
    expectPicture(screen, "weld_start_with_a_value_it_cannot_read");

    auto* rows = screen.w<QComboBox>("cmb_craft_id");
    // Found by its text, so the choice does not depend on where row 5 stands in the list.
    rows->setCurrentIndex(rows->findText("5"));
    EXPECT_EQ(f.weldStart->parameterID, 5);
    EXPECT_FALSE(note->isVisibleTo(&screen.container)) << "the row chosen anew";
    EXPECT_EQ(f.weldStart->whyNotDefined().find("parameterID"), std::string::npos);

    // Choosing the row was one undo step, so undoing it brings back 1.5 and, once the screen is
    // shown again, the note.
    f.undo()->undo();
    f.weldStart->openView();
    EXPECT_TRUE(note->isVisibleTo(&screen.container)) << "undone, the value is back";
    // The stored value is still unreadable here; the note goes because the view is closed, not
    // because anything was repaired.
    f.weldStart->closeView();
    EXPECT_FALSE(note->isVisibleTo(&screen.container)) << "the screen left";
}
