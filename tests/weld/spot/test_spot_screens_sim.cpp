// The screens of transition points, spot points and spot-weld projects,
// headless. The spot screens read the welding installation, whose node
// reaches for the controller ports: these tests run one at a time.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

#include "spot/spot_screen_host.h"

using namespace spot_test;
using Transition = TransitionProgramNodeContribution;
using Spot = SpotProgramNodeContribution;
using Project = SpotWeldProjectProgramNodeContribution;

namespace {

// A root with a project made new: its first spot point, then a transition.
struct SpotScreens : ScreenHost
{
    // The project must already hold a first spot when addProject returns, since spotTree takes
    // child 0 at once; the transition is then appended behind it. Members are initialised in
    // declaration order, so root, project and the two trees have to stay declared in this
    // sequence. The unit decides how the screens show and read lengths and speeds.
    explicit SpotScreens(SystemApi::UnitType unit = SystemApi::MILLIMETER)
        : ScreenHost(unit)
        , root(addRoot())
        , project(addProject(root))
        , spotTree(project->getChildren().at(0))
        , transitionTree(project->addChild(make<TransitionProgramNodeService>()))
    {
        // Lets the tests take an empty stack to mean that opening a screen, or a refused entry,
        // has stored nothing.
        host.undoStack()->clear();
    }

    // Looks the contribution up from the tree at each call, so a test need not hold on to it
    // between steps.
    std::shared_ptr<Transition> transition() const { return of<Transition>(transitionTree); }
    std::shared_ptr<Spot> spot() const { return of<Spot>(spotTree); }

    std::shared_ptr<TreeNode> root;
    std::shared_ptr<TreeNode> project;
    std::shared_ptr<TreeNode> spotTree;
    std::shared_ptr<TreeNode> transitionTree;
};

} // namespace

// The numbers shown are converted from the stored units: a blend radius of 0.02 m appears as 20 mm
// and a joint speed of 1.0472 rad/s as 60 °/s. The radius is visible but disabled while the point
// stops, and both move buttons are disabled because nothing has been taught.
TEST(TransitionScreen, NewPointOpensAsAJointMoveThatStops)
{
    SpotScreens s;
    ASSERT_TRUE(s.open<TransitionProgramNodeView>(s.transitionTree));
    EXPECT_TRUE(s.w<QAbstractButton>("pbn_moveJ")->isChecked());
    EXPECT_TRUE(s.w<QRadioButton>("rdo_stop")->isChecked());
    EXPECT_FALSE(s.w<QWidget>("frm_blend_radius")->isEnabled());
    EXPECT_EQ(s.w<QLineEdit>("le_blend_radius")->text(), "20");
    EXPECT_EQ(s.w<QLabel>("lbl_blend_radius")->text(), "mm");
    EXPECT_TRUE(s.w<QRadioButton>("rdo_speed")->isChecked());
    EXPECT_EQ(s.w<QRadioButton>("rdo_speed")->text(), "Joint speed:");
    EXPECT_EQ(s.w<QLineEdit>("le_speed")->text(), "60");
    EXPECT_EQ(s.w<QLabel>("lbl_speed_unit")->text(), "°/s");
    EXPECT_EQ(s.w<QLineEdit>("le_acceleration")->text(), "80");
    EXPECT_EQ(s.w<QLabel>("lbl_acceleration_unit")->text(), "°/s²");
    EXPECT_FALSE(s.w<QWidget>("pbn_moveJ_to_point")->isEnabled());
    EXPECT_FALSE(s.w<QWidget>("pbn_moveL_to_point")->isEnabled());
    EXPECT_EQ(s.w<QLabel>("lbl_node_title")->text(), "Transition");
    EXPECT_TRUE(s.w<QLabel>("lbl_warning")->isHidden());
    // Opening edits nothing.
    EXPECT_FALSE(s.host.undoStack()->canUndo());
}

// Joint and linear moves share the speed and acceleration fields. Choosing move L swaps labels,
// units and numbers, here to 0.25 m/s shown as 250 mm/s.
TEST(TransitionScreen, ButtonsStoreTheirChoice)
{
    SpotScreens s;
    s.open<TransitionProgramNodeView>(s.transitionTree);
    s.w<QAbstractButton>("pbn_moveL")->click();
    EXPECT_EQ(std::string(s.transition()->motionMethod), "MOVE_L");
    EXPECT_EQ(s.w<QRadioButton>("rdo_speed")->text(), "Tool speed:");
    EXPECT_EQ(s.w<QLineEdit>("le_speed")->text(), "250");
    EXPECT_EQ(s.w<QLabel>("lbl_speed_unit")->text(), "mm/s");
    EXPECT_EQ(s.w<QLabel>("lbl_acceleration")->text(), "Tool acceleration:");
    EXPECT_EQ(s.w<QLineEdit>("le_acceleration")->text(), "1200");

    // This button stood for the joint speed before; with move L chosen, the click stores
    // TOOL_MOTION.
    s.w<QRadioButton>("rdo_speed")->click();
    EXPECT_EQ(std::string(s.transition()->motionType), "TOOL_MOTION");
    s.w<QRadioButton>("rdo_blend")->click();
    EXPECT_EQ(std::string(s.transition()->blendType), "WAYPOINT_BLEND");
    EXPECT_TRUE(s.w<QWidget>("frm_blend_radius")->isEnabled());
    s.w<QRadioButton>("rdo_stop")->click();
    EXPECT_EQ(std::string(s.transition()->blendType), "NO_BLEND");
    EXPECT_FALSE(s.w<QWidget>("frm_blend_radius")->isEnabled());
    EXPECT_EQ(s.host.undoStack()->undoActionName(), "set_blend_type");
}

// Entries are checked in the unit on display and stored in metres or radians: 0.5 mm becomes
// 0.0005, 39 in becomes 39 * 0.0254 = 0.9906 and 90 °/s becomes about 1.5708. For a refused entry
// the expected value is the default, 0.02 or 1.0472, which shows that nothing was written.
TEST(TransitionScreen, KeyboardsTakeValuesInTheUsersUnitsAndRefuseTheRest)
{
    struct Case
    {
        SystemApi::UnitType unit;
        const char* field;
        QString text;
        bool accepted;
        std::function<double(Transition&)> stored;
        double expected;
    };
    const auto blend = [](Transition& t) { return double(t.blendRadius); };
    const auto linearSpeed = [](Transition& t) { return double(t.cartesianSpeed); };
    const auto jointSpeed = [](Transition& t) { return double(t.jointSpeed); };
    const std::vector<Case> cases{
        {SystemApi::MILLIMETER, "le_blend_radius", "0.4", false, blend, 0.02},
        {SystemApi::MILLIMETER, "le_blend_radius", "0.5", true, blend, 0.0005},
        {SystemApi::MILLIMETER, "le_blend_radius", "1000", true, blend, 1.0},
        {SystemApi::INCH, "le_blend_radius", "39", true, blend, 39 * 0.0254},
        {SystemApi::INCH, "le_blend_radius", "39.3", false, blend, 0.02},
        {SystemApi::MILLIMETER, "le_speed", "90", true, jointSpeed, 90 / 180.0 * 3.141592653589793},
        // A speed of 0 would be a move that never ends.
        {SystemApi::MILLIMETER, "le_speed", "0", false, jointSpeed, 1.0471975511965976},
        {SystemApi::MILLIMETER, "le_speed", "abc", false, jointSpeed, 1.0471975511965976},
        {SystemApi::MILLIMETER, "le_speed", "181", false, jointSpeed, 1.0471975511965976},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The unit is fixed when the host is made, and a refused entry is compared with untouched
        // defaults, so each case needs new screens.
        SpotScreens s(c.unit);
        s.open<TransitionProgramNodeView>(s.transitionTree);
        EXPECT_EQ(s.enter(c.field, c.text), c.accepted) << "case " << i;
        EXPECT_NEAR(c.stored(*s.transition()), c.expected, 1e-12) << "case " << i;
        // The host's keypad cannot type letters at all; numbers out of
        // range get the validator's message.
        if (!c.accepted && c.text != "abc") {
            EXPECT_TRUE(s.refusal().startsWith("Error: The value is between"))
                << "case " << i << s.refusal().toStdString();
        }
    }
    SpotScreens inch(SystemApi::INCH);
    // Set before opening, so that the screen fills its fields with the tool values. In inches,
    // 0.02 m is 0.787402, 0.25 m/s is 9.84252 and 1.2 m/s² is 47.2441.
    inch.transition()->motionMethod = std::string("MOVE_L");
    inch.open<TransitionProgramNodeView>(inch.transitionTree);
    EXPECT_EQ(inch.w<QLineEdit>("le_blend_radius")->text(), "0.787402");
    EXPECT_EQ(inch.w<QLabel>("lbl_blend_radius")->text(), "in");
    EXPECT_EQ(inch.w<QLineEdit>("le_speed")->text(), "9.84252");
    EXPECT_EQ(inch.w<QLineEdit>("le_acceleration")->text(), "47.2441");
    EXPECT_EQ(inch.w<QLabel>("lbl_acceleration_unit")->text(), "in/s²");
    // The way back uses the same factor: 10 in/s is stored as 0.254 m/s.
    ASSERT_TRUE(inch.enter("le_speed", "10"));
    EXPECT_NEAR(linearSpeed(*inch.transition()), 0.254, 1e-12);
}

TEST(TransitionScreen, RenameListsSiblingsAndTheTitleReturnsOnOpening)
{
    SpotScreens s;
    s.project->addChild(s.make<TransitionProgramNodeService>());
    // Without a number of its own this transition would share the title Transition_0 with the new
    // one, and the order of the list could not be checked.
    s.transition()->setNumber(3);
    s.open<TransitionProgramNodeView>(s.transitionTree);
    auto* combo = s.w<QComboBox>("cmb_waypoints");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "Transition_3");
    EXPECT_EQ(combo->itemText(1), "Transition_0");

    // The limit lies between these two names: 16 characters are refused, 15 are taken.
    EXPECT_FALSE(s.enter("pbn_rename", "SixteenLetters16"));
    EXPECT_TRUE(s.enter("pbn_rename", "Fifteen_Letters"));
    EXPECT_EQ(s.transition()->getTitle(), "Fifteen_Letters");
    // The list keeps the titles that name a transition point.
    EXPECT_EQ(combo->currentText(), "Fifteen_Letters");
    // The renamed point has left the list although the box still displays its new name, so the
    // current text need not be one of the items.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), "Transition_0");
    EXPECT_EQ(s.host.undoStack()->undoActionName(), "set_node_name");
}

// Teaching runs in two halves: the button puts a request to the user interaction, and
// answerPosition then supplies pose and joints, or a cancel. The move buttons hand over a target
// that the test reads back.
TEST(TransitionScreen, TeachingAndMovingToThePointTheScriptUses)
{
    SpotScreens s;
    s.open<TransitionProgramNodeView>(s.transitionTree);
    s.w<QAbstractButton>("pbn_edit_point")->click();
    ASSERT_TRUE(s.interaction->answerPosition(true, {0.5, -0.12, 0.3, 3.14, 0, 1.57}, {0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(s.transition()->isDefined());
    EXPECT_TRUE(s.w<QWidget>("pbn_moveL_to_point")->isEnabled());

    s.w<QAbstractButton>("pbn_moveL_to_point")->click();
    EXPECT_EQ(s.interaction->lastMoveLineTarget(), (std::vector<double>{0.5, -0.12, 0.3, 3.14, 0, 1.57}));

    // A point kept relative to a feature: the robot goes where the script
    // takes it, not to the raw stored pose.
    s.transition()->inverseSolutionOfCoordinateSystem = std::string("0.1,0,0,0,0,0");
    // Answers the first move before the button asks for a second one.
    s.interaction->answerMove(true);
    s.w<QAbstractButton>("pbn_moveL_to_point")->click();
    const std::vector<double> target = s.interaction->lastMoveLineTarget();
    ASSERT_EQ(target.size(), 6u);
    // The feature is shifted by 0.1 along x and not rotated, so x becomes 0.1 + 0.5 = 0.6. The raw
    // stored pose would give 0.5.
    EXPECT_NEAR(target[0], 0.6, 1e-9);

    // Cancelled teaching changes nothing.
    s.w<QAbstractButton>("pbn_edit_point")->click();
    ASSERT_TRUE(s.interaction->answerPosition(false));
    EXPECT_EQ(std::vector<double>(s.transition()->nodeJoints), (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

// Both new nodes are inserted directly behind the open transition, so the spot, added second, ends
// up before Transition_1. Spots and transitions are counted separately, hence a SpotPoint_1 next
// to a Transition_1.
TEST(TransitionScreen, AddButtonsPutTheNewPointAfterThisOne)
{
    SpotScreens s;
    s.open<TransitionProgramNodeView>(s.transitionTree);
    s.w<QAbstractButton>("pbn_add_new_node")->click();
    s.w<QAbstractButton>("pbn_add_spot")->click();
    EXPECT_EQ(SpotHost::titles(s.project),
        (std::vector<std::string>{"SpotPoint_0", "Transition_0", "SpotPoint_1", "Transition_1"}));
}

// The host may make a node before it builds the node's screen.
TEST(TransitionScreen, UpdatesBeforeTheFormIsBuiltDoNothing)
{
    // The views are constructed directly and no form is built for them, so there are no widgets to
    // update. Nothing is compared here: the test fails if one of the calls crashes or throws.
    SpotHost host;
    TransitionProgramNodeView view(host.host.viewApiProvider());
    view.updatePixmap(nullptr);
    view.openView();
    view.updatePixmap();
    view.updateCmbWaypointsItem();
    SUCCEED();
    SpotProgramNodeView spotView(host.host.viewApiProvider());
    spotView.updatePixmap(nullptr);
    spotView.openView();
    spotView.updateInterfaceParameters();
    SpotWeldProjectProgramNodeView projectView(host.host.viewApiProvider());
    projectView.openView();
}

// With the box checked, the fields show the project's 180 A and 22 V instead of the spot's own 10
// A and 1.4 V, and the group around them is disabled. The values match what the spot will use, not
// what its own keys hold.
TEST(SpotScreen, OpensOnTheNodesTabWithTheValuesItWillWeldWith)
{
    SpotScreens s;
    ASSERT_TRUE(s.open<SpotProgramNodeView>(s.spotTree));
    EXPECT_EQ(s.w<QStackedWidget>("stk_function")->currentIndex(), 0);
    EXPECT_TRUE(s.w<QAbstractButton>("pbn_moveL")->isChecked());
    EXPECT_EQ(s.w<QRadioButton>("rdo_speed")->text(), "Tool speed:");
    EXPECT_EQ(s.w<QLabel>("lbl_acceleration")->text(), "Tool acceleration:");
    EXPECT_EQ(s.w<QLineEdit>("le_speed")->text(), "250");
    EXPECT_EQ(s.w<QLineEdit>("le_acceleration")->text(), "1200");
    EXPECT_EQ(s.w<QLineEdit>("le_blend_radius")->text(), "20");
    EXPECT_TRUE(s.w<QRadioButton>("rdo_stop")->isChecked());
    // An arc installation: the project's standard values, not editable here.
    EXPECT_EQ(s.w<QStackedWidget>("stk_spot_welder_type")->currentIndex(), 0);
    EXPECT_TRUE(s.w<QCheckBox>("chk_spot_standard_param")->isChecked());
    EXPECT_FALSE(s.w<QWidget>("wd_artsen350")->isEnabled());
    EXPECT_EQ(s.w<QLineEdit>("le_artsen_spot_current")->text(), "180");
    EXPECT_EQ(s.w<QLineEdit>("le_artsen_spot_voltage")->text(), "22");
    EXPECT_EQ(s.w<QLineEdit>("le_artsen_spot_time")->text(), "1");
    EXPECT_EQ(s.w<QComboBox>("cmb_waypoints")->currentText(), "SpotPoint_0");
    EXPECT_FALSE(s.host.undoStack()->canUndo());
}

// Switching the box off swaps the project's numbers for the spot's own and enables the fields.
// From then on an entry goes to the spot and leaves the project as it was.
TEST(SpotScreen, OwnValuesAreShownAndEditedOnceTheBoxIsOff)
{
    SpotScreens s;
    s.open<SpotProgramNodeView>(s.spotTree);
    s.w<QCheckBox>("chk_spot_standard_param")->click();
    EXPECT_FALSE(bool(s.spot()->chkSpotStandardParamClicked));
    // A view setting, not an edit of the program.
    EXPECT_FALSE(s.host.undoStack()->canUndo());
    EXPECT_TRUE(s.w<QWidget>("wd_artsen350")->isEnabled());
    EXPECT_EQ(s.w<QLineEdit>("le_artsen_spot_current")->text(), "10");
    EXPECT_EQ(s.w<QLineEdit>("le_artsen_spot_voltage")->text(), "1.4");

    // Below the range, so the message gives the limits. The next entry, 150.5, lies inside the
    // range and is refused for its fraction, with a different message.
    EXPECT_FALSE(s.enter("le_artsen_spot_current", "9"));
    EXPECT_EQ(s.refusal(), "Error: The value is between 10 and 350.");
    // Whole amperes only, and the refusal says so: weld_agent takes no
    // fraction of an ampere.
    EXPECT_FALSE(s.enter("le_artsen_spot_current", "150.5"));
    EXPECT_EQ(s.refusal(), "Error: Currents are set in whole amperes, between 10 and 350.");
    EXPECT_TRUE(s.enter("le_artsen_spot_current", "150"));
    EXPECT_DOUBLE_EQ(s.spot()->spotCurrent, 150);
    EXPECT_EQ(s.host.undoStack()->undoActionName(), "set_spot_current");
    // The limit belongs to the arc field; the laser's time field accepts 20.
    EXPECT_FALSE(s.enter("le_artsen_spot_time", "5.5"));
    EXPECT_FALSE(s.enter("le_speed", "0"));
    // The project's values stay as they were.
    EXPECT_DOUBLE_EQ(SpotHost::of<Project>(s.project)->standardSpotCurrent, 180);

    // Another spot point still using the standard values shows its own box state.
    const auto other = s.project->addChild(s.make<SpotProgramNodeService>());
    // The shared screen last showed an unchecked box and 150 A. Both must be filled again from the
    // new node, or the user would see the settings of the other point.
    s.open<SpotProgramNodeView>(other);
    EXPECT_TRUE(s.w<QCheckBox>("chk_spot_standard_param")->isChecked());
    EXPECT_EQ(s.w<QLineEdit>("le_artsen_spot_current")->text(), "180");
}

// The installation's weldTypeIndex chooses the page and is set before the screen opens. Laser time
// has a key of its own: 20 goes to laserSpotTime while the arc's spotTime stays at 1.
TEST(SpotScreen, LaserInstallationShowsTheLaserPage)
{
    SpotScreens s;
    s.setInstallation("weldTypeIndex", 1);
    s.spot()->chkSpotStandardParamClicked = false;
    s.open<SpotProgramNodeView>(s.spotTree);
    EXPECT_EQ(s.w<QStackedWidget>("stk_spot_welder_type")->currentIndex(), 1);
    EXPECT_EQ(s.w<QLineEdit>("le_laser_peak_power")->text(), "5");
    EXPECT_EQ(s.w<QLineEdit>("le_laser_scanning_frequency")->text(), "5");
    EXPECT_TRUE(s.enter("le_laser_spot_time", "20"));
    EXPECT_DOUBLE_EQ(s.spot()->laserSpotTime, 20);
    EXPECT_DOUBLE_EQ(s.spot()->spotTime, 1);
}

// Only the page of the welding type in force is filled; the other one stays
// as the form left it, and a text that reaches one of its fields stores
// nothing into the point.
TEST(SpotScreen, OnlyThePageOfTheWeldingTypeInForceIsFilledAndStored)
{
    struct Case
    {
        // Used twice: as the installation's weldTypeIndex and as the page index expected in
        // stk_spot_welder_type.
        int weldType;
        std::vector<const char*> filled;
        std::vector<const char*> hidden;
    };
    const std::vector<Case> cases{
        {0, {"le_artsen_spot_current", "le_artsen_spot_voltage", "le_artsen_spot_time"},
            {"le_laser_peak_power", "le_laser_scanning_frequency", "le_laser_spot_time"}},
        {1, {"le_laser_peak_power", "le_laser_scanning_frequency", "le_laser_spot_time"},
            {"le_artsen_spot_current", "le_artsen_spot_voltage", "le_artsen_spot_time"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weldType == 0 ? "arc" : "laser");
        SpotScreens s;
        s.setInstallation("weldTypeIndex", c.weldType);
        // With the box off the screen works on the spot's own values, which are the ones compared
        // below.
        s.spot()->chkSpotStandardParamClicked = false;
        s.open<SpotProgramNodeView>(s.spotTree);
        EXPECT_EQ(s.w<QStackedWidget>("stk_spot_welder_type")->currentIndex(), c.weldType);
        for (const char* field : c.filled)
            EXPECT_FALSE(s.w<QLineEdit>(field)->text().isEmpty()) << field;
        // Collects the spot's own arc and laser values together, so a text that landed in the
        // wrong key would be noticed as well.
        const auto stored = [&] {
            const auto spot = s.spot();
            return std::vector<double>{spot->spotCurrent, spot->spotVoltage, spot->spotTime, spot->spotPeakPower,
                spot->spotScanningFrequency, spot->laserSpotTime};
        };
        const std::vector<double> before = stored();
        for (const char* field : c.hidden) {
            EXPECT_TRUE(s.w<QLineEdit>(field)->text().isEmpty()) << field << " of the other welding type";
            // setText goes past the keypad and its checks but still emits textChanged, so a slot
            // connected to that signal would run. The text 3 differs from all six starting values
            // (10, 1.4, 1, 5, 5 and 1), so a store would show in the comparison.
            s.w<QLineEdit>(field)->setText("3");
            EXPECT_EQ(stored(), before) << field << " of the other welding type stores nothing";
        }
    }
}

// The tab is a stored value of the node with its own undo step, not a state of the widget: the
// click writes 1, and the second opening returns to page 1 with its button checked.
TEST(SpotScreen, TabsAreStoredAndRestored)
{
    SpotScreens s;
    s.open<SpotProgramNodeView>(s.spotTree);
    s.w<QAbstractButton>("pbn_params")->click();
    EXPECT_EQ(int(s.spot()->stackedWidgetSelect), 1);
    EXPECT_EQ(s.host.undoStack()->undoActionName(), "set_stackec_widgth");
    s.open<SpotProgramNodeView>(s.spotTree);
    EXPECT_EQ(s.w<QStackedWidget>("stk_function")->currentIndex(), 1);
    EXPECT_TRUE(s.w<QAbstractButton>("pbn_params")->isChecked());
}

// Spots with the box on take over these numbers. The limits are wider than on the spot screen: a
// current of 5 passes here while the spot's field starts at 10, and a time of 10 passes where the
// spot's arc field refuses 5.5.
TEST(SpotWeldProjectScreen, ShowsAndTakesTheStandardValues)
{
    SpotScreens s;
    ASSERT_TRUE(s.open<SpotWeldProjectProgramNodeView>(s.project));
    EXPECT_EQ(s.w<QLineEdit>("le_standard_spot_current")->text(), "180");
    EXPECT_EQ(s.w<QLineEdit>("le_standard_spot_voltage")->text(), "22");
    EXPECT_EQ(s.w<QLineEdit>("le_standard_spot_time")->text(), "1");
    EXPECT_EQ(s.w<QLabel>("lbl_current_node_text")->text(), "SpotWeldProject_0");
    EXPECT_FALSE(s.host.undoStack()->canUndo());

    // The project takes values the spot point's own fields refuse.
    EXPECT_TRUE(s.enter("le_standard_spot_current", "5"));
    EXPECT_DOUBLE_EQ(SpotHost::of<Project>(s.project)->standardSpotCurrent, 5);
    EXPECT_TRUE(s.enter("le_standard_spot_time", "10"));
    EXPECT_FALSE(s.enter("le_standard_spot_time", "10.5"));
    EXPECT_FALSE(s.enter("le_standard_spot_voltage", "x"));

    EXPECT_TRUE(s.enter("pbn_icon", "Fifteen_Letters"));
    EXPECT_EQ(SpotHost::of<Project>(s.project)->getTitle(), "Fifteen_Letters");
    // Still the step of the time entry above: neither the new title nor the refused entries have
    // put a step on top of it.
    EXPECT_EQ(s.host.undoStack()->undoActionName(), "set_spot_time");
    EXPECT_FALSE(s.enter("pbn_icon", "SixteenLetters16"));
    // Six characters of three bytes each are 18 bytes.
    EXPECT_FALSE(s.enter("pbn_icon", QString::fromUtf8("焊接焊接焊接")));
}

// Catches a screen that opens but draws nothing, or draws at the wrong size: the image must be as
// large as the container and have content.
TEST(SpotScreens, EachScreenRendersAtItsSize)
{
    struct Case
    {
        const char* name;
        // Returns a plain QWidget so that different view types fit one signature; null means the
        // screen did not open.
        std::function<QWidget*(SpotScreens&)> open;
    };
    const std::vector<Case> cases{
        {"transition_screen",
            [](SpotScreens& s) -> QWidget* { return s.open<TransitionProgramNodeView>(s.transitionTree); }},
        {"spot_screen_point", [](SpotScreens& s) -> QWidget* { return s.open<SpotProgramNodeView>(s.spotTree); }},
        {"spot_screen_parameters",
            [](SpotScreens& s) -> QWidget* {
                // Stored before opening, so that the picture shows the parameter tab instead of
                // the point tab.
                s.spot()->stackedWidgetSelect = 1;
                return s.open<SpotProgramNodeView>(s.spotTree);
            }},
        {"spot_weld_project_screen",
            [](SpotScreens& s) -> QWidget* { return s.open<SpotWeldProjectProgramNodeView>(s.project); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New screens for each case keep a tab or value set by one out of the next picture.
        SpotScreens screens;
        ASSERT_TRUE(c.open(screens));
        const QImage image = screens.screenshot(QString::fromLatin1(c.name));
        EXPECT_EQ(image.size(), screens.container.size());
        EXPECT_TRUE(ScreenHost::hasContent(image));
    }
}

namespace {

// One screen serves every point of its type: a case opens a new point of
// the type, and another that is taught.
struct PointScreenCase
{
    const char* name;
    // Hands out the point SpotScreens has already made, whereas newPoint appends a further one to
    // the project at each call.
    std::function<std::shared_ptr<TreeNode>(SpotScreens&)> point;
    std::function<std::shared_ptr<TreeNode>(SpotScreens&)> newPoint;
    // Opens the screen on the given point, which lets a test switch one screen back and forth
    // between two points.
    std::function<QWidget*(SpotScreens&, const std::shared_ptr<TreeNode>&)> open;
};

// Tests looping over this list run unchanged for both types, which works because the two screens
// use the same names for the widgets involved, such as le_speed and pbn_edit_point.
std::vector<PointScreenCase> pointScreens()
{
    return {
        {"transition", [](SpotScreens& s) { return s.transitionTree; },
            [](SpotScreens& s) { return s.project->addChild(s.make<TransitionProgramNodeService>()); },
            [](SpotScreens& s, const std::shared_ptr<TreeNode>& tree) -> QWidget* {
                return s.open<TransitionProgramNodeView>(tree);
            }},
        {"spot", [](SpotScreens& s) { return s.spotTree; },
            [](SpotScreens& s) { return s.project->addChild(s.make<SpotProgramNodeService>()); },
            [](SpotScreens& s, const std::shared_ptr<TreeNode>& tree) -> QWidget* {
                return s.open<SpotProgramNodeView>(tree);
            }},
    };
}

// A host with a picture of the robot for every taught position.
class PicturingInteraction : public ScriptedUserInteraction
{
public:
    using ScriptedUserInteraction::ScriptedUserInteraction;
    // Gives the same picture for any pose and joints. The pointer refers to the member below, so
    // it is valid as long as this object lives, and the caller must not delete it.
    QPixmap* getRobotThumb(const std::vector<double>&, const std::vector<double>&) override { return &m_picture; }

private:
    // A real size makes the pixmap non-null. QPixmap needs the GUI application to exist before
    // this object is made.
    QPixmap m_picture = QPixmap(40, 40);
};

// Recognises a shown picture by the gray border in the thumbnail's style sheet. If the screens
// change that border text, it has to change here too, or a shown picture would be reported as
// missing.
bool showsRobot(SpotScreens& s)
{
    return s.w<QWidget>("wd_render_thumbnail")->styleSheet().contains("1px solid gray");
}

} // namespace

// A move at speed or acceleration 0 never ends: the run would stop on it.
TEST(PointScreens, SpeedAndAccelerationZeroAreRefusedWithTheLimitsMessage)
{
    for (const PointScreenCase& c : pointScreens()) {
        SCOPED_TRACE(c.name);
        SpotScreens s;
        ASSERT_TRUE(c.open(s, c.point(s)));
        for (const char* field : {"le_speed", "le_acceleration"}) {
            // Kept as text because the two screens start from different numbers: the speed reads
            // 60 on one and 250 on the other.
            const QString before = s.w<QLineEdit>(field)->text();
            EXPECT_FALSE(s.enter(field, "0")) << field;
            // The message names 0 as the lower limit, yet 0 itself is refused.
            EXPECT_TRUE(s.refusal().startsWith("Error: The value is between 0 and ")) << s.refusal().toStdString();
            EXPECT_EQ(s.w<QLineEdit>(field)->text(), before) << field;
            EXPECT_FALSE(s.host.undoStack()->canUndo()) << "a refused entry stores nothing";
            // One entry is one undo step: the form's slot and the screen
            // must not both store it.
            EXPECT_TRUE(s.enter(field, "10")) << field;
            // 10 differs from the starting values of both fields on both screens, so the entry
            // must have left a step. A second step remaining after this undo means it was stored
            // twice.
            EXPECT_TRUE(s.host.undoStack()->undo());
            EXPECT_FALSE(s.host.undoStack()->canUndo()) << field;
        }
    }
}

// The screen is shared by every point of its type: a point not taught must
// not show the robot of the point shown before it.
TEST(PointScreens, ThePictureIsOfThePointShown)
{
    for (const PointScreenCase& c : pointScreens()) {
        SCOPED_TRACE(c.name);
        SpotScreens s;
        const auto pictures = std::make_shared<PicturingInteraction>(s.host.keyboardManager());
        // Both assignments are needed: the test answers through s.interaction, while the screens
        // put their requests to the interaction held by the host.
        s.interaction = pictures;
        s.host.setUserInteraction(pictures);
        const auto taught = c.point(s);
        const auto untaught = c.newPoint(s);
        c.open(s, taught);
        // A picture would be available for any position, so its absence here comes from the point
        // not being taught.
        EXPECT_FALSE(showsRobot(s));
        s.w<QAbstractButton>("pbn_edit_point")->click();
        ASSERT_TRUE(pictures->answerPosition(true, {0.5, -0.12, 0.3, 3.14, 0, 1.57}, {0, 1, 2, 3, 4, 5}));
        EXPECT_TRUE(showsRobot(s));

        // Moving to the untaught point must clear the picture, and returning to the taught one
        // must bring it back without teaching again.
        c.open(s, untaught);
        EXPECT_FALSE(showsRobot(s));
        c.open(s, taught);
        EXPECT_TRUE(showsRobot(s));
    }
}
