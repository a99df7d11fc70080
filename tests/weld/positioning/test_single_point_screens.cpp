// The screens of the safe, approach and exit points, headless: what they show
// for a node, the host keyboards with their limits and units, teaching and
// moving to the point, the add buttons, and a screenshot of each screen.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/current_contribution_provider.h>
#include <velk_scope/host_system_api.h>
#include <velk_scope/touch_keyboard_manager.h>

#include "positioning/approach/approach_program_node_view.h"
#include "positioning/exit/exit_program_node_view.h"
#include "positioning/initial/initial_program_node_view.h"
#include "positioning_host.h"

namespace positioning_test {
namespace {

using tesk::velk_scope::MoveNode;

// A weld program with one pattern, and the screens of its points in a
// container as the host places them.
struct ScreenHost
{
    // The unit goes in before any screen can be built, so changing it on a built screen is not a
    // way to test another unit; make a new ScreenHost with that unit instead. The root and one
    // pattern are then inserted, which the tree accessors further down rely on.
    explicit ScreenHost(SystemApi::UnitType unit = SystemApi::MILLIMETER)
    {
        // The keyboards take the unit when the screen is built.
        fixture.host.systemApi()->setUnitType(unit);
        fixture.insertRoot();
        pattern = fixture.addPattern();
        container.resize(1024, 640);
        // Passing the container to the constructor installs the layout and gives the container
        // ownership, so nothing here deletes it.
        new QVBoxLayout(&container);
    }

    // Builds the screen of the node's type into the container (once) and opens the node.
    template <typename View>
    View* open(const std::shared_ptr<TreeNode>& tree)
    {
        // The type name is the key for both the view and its contribution provider, so two nodes
        // of one type are shown by the same view object.
        const std::string type = tree->getProgramNode()->getTypeName();
        // A view of another class, or none at all, ends in null here, before the provider or
        // `screen` is touched.
        auto* view = dynamic_cast<View*>(fixture.host.programNodeView(type).get());
        if (!view)
            return nullptr;
        const auto provider = fixture.host.contributionProvider(type);
        // Opening a second node whose view is already the current one skips the build and goes
        // straight to refilling it.
        if (screen != view) {
            view->buildUi(reinterpret_cast<long>(&container), provider);
            screen = view;
        }
        const auto contribution = tree->getProgramNode()->getProgramNodeContribution();
        // The view was handed the provider and not a node, so the provider has to point at this
        // node before openView fills the widgets.
        provider->setCurrent(contribution);
        contribution->openView();
        return view;
    }

    // Finds a widget of the open screen by its Qt object name. Asking for a base class such as
    // QWidget also matches buttons and line edits of that name. If no screen is open or the name
    // is unknown, the failure is recorded with the name, but it is non-fatal and null still goes
    // back to the caller.
    template <typename T>
    T* w(const char* name) const
    {
        T* found = screen ? screen->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Plays the user typing on the host keyboard opened for a field. The result tells whether the
    // entry was accepted; after a false, refusal() holds the message the user would see.
    bool enter(const char* field, const QString& text)
    {
        return fixture.host.keyboardManager()->enterText(w<QWidget>(field), text);
    }
    QString refusal() const { return fixture.host.keyboardManager()->lastMessage(); }

    // Returns the container's picture, and also saves it as a PNG if the WELD_TEST_ARTIFACTS
    // directory is set. Without that variable the image exists in memory alone, so the tests do
    // not depend on a writable directory.
    QImage screenshot(const QString& name)
    {
        container.show();
        // Lets Qt handle the pending show and layout events first, so that the grab sees the
        // widgets in their final places.
        QApplication::processEvents();
        const QImage image = container.grab().toImage();
        const QString dir = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(dir + QStringLiteral("/%1.png").arg(name));
        }
        return image;
    }

    // These accessors go by position and look it up again at each call: the approach is the
    // pattern's first child, the exit its last, the safe point the root's first. After another
    // exit point is appended, exitTree() therefore gives the new one; keep the shared pointer if
    // the old node is still needed.
    std::shared_ptr<TreeNode> approachTree() const { return pattern->getChildren().at(0); }
    std::shared_ptr<TreeNode> exitTree() const { return pattern->getChildren().back(); }
    std::shared_ptr<TreeNode> safeTree() const { return fixture.rootTree->getChildren().at(0); }
    template <typename T>
    static std::shared_ptr<T> node(const std::shared_ptr<TreeNode>& tree)
    {
        return PositioningHost::contributionAt<T>(tree);
    }

    // Declared before the container, so it is destroyed after it: the host that hands out the
    // views outlives the widget they are built into.
    PositioningHost fixture;
    std::shared_ptr<TreeNode> pattern;
    QWidget container;
    // The view opened last, not owned here and null until open() succeeds. It is where w()
    // searches and what open() compares with to decide whether to build.
    QWidget* screen = nullptr;
};

// Tells a drawn screen from a blank one by looking for a pixel that differs from the top left
// corner. It samples every third pixel both ways, 342 by 214 points for a 1024 by 640 image, and
// stops at the first difference. A mark lying wholly between the samples, such as a single pixel
// at (1, 1), goes unnoticed. The image must not be empty, since pixel (0, 0) is read
// unconditionally.
bool hasContent(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Inheriting the host lets a test call open(), w() and enter() directly on a fresh millimeter
// program. Tests that need inches or a new program per case create a local ScreenHost as well;
// there the calls must go through that object, because unqualified ones reach the inherited host.
class SinglePointScreens : public ::testing::Test, public ScreenHost
{ };

TEST_F(SinglePointScreens, NewApproachPointShowsJointMoveInDegreesAndNoMoveTo)
{
    // Filling the widgets can fire the same signals as a user's input. Comparing the name of the
    // latest undo step before and after shows whether such a signal was stored as an edit.
    const std::string undoBefore = fixture.undo()->undoActionName();
    ASSERT_TRUE(open<ApproachProgramNodeView>(approachTree()));
    EXPECT_EQ(fixture.undo()->undoActionName(), undoBefore) << "opening must record nothing";

    EXPECT_TRUE(w<QPushButton>("pbn_moveJ")->isChecked());
    EXPECT_FALSE(w<QPushButton>("pbn_moveL")->isChecked());
    EXPECT_EQ(w<QLineEdit>("le_speed")->text(), "60");
    EXPECT_EQ(w<QLabel>("lbl_speed_unit")->text(), "°/s");
    EXPECT_EQ(w<QLineEdit>("le_acceleration")->text(), "80");
    EXPECT_EQ(w<QLabel>("lbl_acceleration_unit")->text(), "°/s²");
    EXPECT_EQ(w<QLabel>("lbl_joint_speed")->text(), "Joint speed:");
    // Nothing has been taught yet, so there is no target and both move buttons stay off.
    EXPECT_FALSE(w<QPushButton>("pbn_moveJ_to_point")->isEnabled());
    EXPECT_FALSE(w<QPushButton>("pbn_moveL_to_point")->isEnabled());
    EXPECT_EQ(w<QComboBox>("cmb_waypoints")->currentText(), "Approach_0");
    // ReturnByValue selects the overload that gives a QPixmap; without the tag, Qt 5 returns a
    // pointer that is null when the label has no picture.
    const QPixmap picture = w<QLabel>("lbl_render_thumbnail")->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(picture.isNull()) << "the missing-robot picture";

    // Qt marks a new child widget as hidden until its parent is shown, so before this call
    // isHidden() would be true for widgets the screen means to show as well. Afterwards it is true
    // for those the screen hid itself.
    container.show();
    EXPECT_TRUE(w<QPushButton>("pbn_add_spot")->isHidden());
    EXPECT_TRUE(w<QRadioButton>("rdo_own")->isHidden());
    EXPECT_TRUE(w<QLabel>("lbl_warning")->isHidden());
    EXPECT_EQ(w<QLabel>("lbl_node_title")->text(), "Approach     ");
    EXPECT_EQ(w<QPushButton>("pbn_add_approach")->text(), "+ Approach");
}

TEST_F(SinglePointScreens, MoveTypeButtonsSwitchValuesAndUnits)
{
    open<ApproachProgramNodeView>(approachTree());
    w<QPushButton>("pbn_moveL")->click();
    EXPECT_EQ(fixture.undo()->undoActionName(), "pbn_move_type_select");
    EXPECT_TRUE(node<SinglePointMoveContribution>(approachTree())->isMoveL());
    EXPECT_TRUE(w<QPushButton>("pbn_moveL")->isChecked());
    EXPECT_FALSE(w<QPushButton>("pbn_moveJ")->isChecked());
    EXPECT_EQ(w<QLineEdit>("le_speed")->text(), "250");
    EXPECT_EQ(w<QLabel>("lbl_speed_unit")->text(), "mm/s");
    EXPECT_EQ(w<QLineEdit>("le_acceleration")->text(), "1200");
    EXPECT_EQ(w<QLabel>("lbl_acceleration_unit")->text(), "mm/s²");
    EXPECT_EQ(w<QLabel>("lbl_acceleration")->text(), "Tool acceleration:");
    // Going back brings up 60 again and not a conversion of 250: the two move types keep separate
    // values, and the buttons choose which pair is shown.
    w<QPushButton>("pbn_moveJ")->click();
    EXPECT_EQ(w<QLineEdit>("le_speed")->text(), "60");
}

// What a keyboard entry stores, and what it refuses, in the unit shown.
TEST_F(SinglePointScreens, KeyboardEntriesAreCheckedAgainstTheRobotLimitsAndStoredInSI)
{
    struct Case
    {
        SystemApi::UnitType unit;
        bool linear;
        const char* field;
        const char* text;
        bool accepted;
        // In meters and radians, whatever unit was typed: 100 mm/s is stored as 0.1, 10 in/s as 10
        // × 0.0254 = 0.254, and 90 °/s as π/2.
        double stored; // when accepted
        // The whole message is compared, including the limit converted to the shown unit: 2 m/s
        // reads 2000 in millimeters and 2 / 0.0254 = 78.740157480315 in inches. Joint limits stay
        // in degrees even when the host is set to inches.
        const char* refusal; // when refused
    };
    // The reference host's limits: 2 m/s, 5 m/s², 180 °/s per joint.
    const std::vector<Case> cases{
        {SystemApi::MILLIMETER, true, "le_speed", "100", true, 0.1, ""},
        {SystemApi::MILLIMETER, true, "le_speed", "2500", false, 0, "Error: The value is between 0 and 2000."},
        {SystemApi::MILLIMETER, true, "le_acceleration", "5000", true, 5.0, ""},
        {SystemApi::INCH, true, "le_speed", "10", true, 0.254, ""},
        {SystemApi::INCH, true, "le_acceleration", "10", true, 0.254, ""},
        {SystemApi::INCH, true, "le_speed", "100", false, 0, "Error: The value is between 0 and 78.740157480315."},
        {SystemApi::MILLIMETER, false, "le_speed", "90", true, 1.5707963267948966, ""},
        {SystemApi::INCH, false, "le_speed", "200", false, 0, "Error: The value is between 0 and 180."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text + (c.unit == SystemApi::INCH ? " in" : " mm"));
        // A host per case, because the unit is fixed when the screen is built and because an
        // accepted entry must not carry over into the next case.
        ScreenHost screens(c.unit);
        const auto point = node<SinglePointMoveContribution>(screens.approachTree());
        // Set before the screen opens, so that the fields come up with the values and unit of the
        // move type under test. It also comes before `undoBefore` is read, so a step it records is
        // not mistaken for one made by the entry.
        point->setPbnMoveType(c.linear ? MoveNode::MOVE_L : MoveNode::MOVE_J, true);
        screens.open<ApproachProgramNodeView>(screens.approachTree());
        const std::string undoBefore = screens.fixture.undo()->undoActionName();
        EXPECT_EQ(screens.enter(c.field, QString::fromLatin1(c.text)), c.accepted) << screens.refusal().toStdString();
        const auto type = c.linear ? MoveNode::MOVE_L : MoveNode::MOVE_J;
        // The field is turned into a string so that its text is compared, not the address of the
        // literal.
        const double value = std::string(c.field) == "le_speed" ? point->speed(type) : point->acceleration(type);
        if (c.accepted) {
            EXPECT_NEAR(value, c.stored, 1e-12);
            // This screen files speed and acceleration entries under the same undo name, so the
            // name alone does not tell which field was changed; the stored value checked above
            // does.
            EXPECT_EQ(screens.fixture.undo()->undoActionName(), "set_acc");
        } else {
            EXPECT_EQ(screens.refusal().toStdString(), c.refusal);
            EXPECT_EQ(screens.fixture.undo()->undoActionName(), undoBefore);
        }
    }
}

TEST_F(SinglePointScreens, InchUnitsShowToolValuesInInches)
{
    ScreenHost screens(SystemApi::INCH);
    const auto point = node<SinglePointMoveContribution>(screens.approachTree());
    point->setPbnMoveType(MoveNode::MOVE_L, true);
    point->setSpeed(MoveNode::MOVE_L, 0.254);
    point->setAcc(MoveNode::MOVE_L, 0.254);
    screens.open<ApproachProgramNodeView>(screens.approachTree());
    EXPECT_EQ(screens.w<QLineEdit>("le_speed")->text(), "10");
    EXPECT_EQ(screens.w<QLabel>("lbl_speed_unit")->text(), "in/s");
    EXPECT_EQ(screens.w<QLineEdit>("le_acceleration")->text(), "10");
    EXPECT_EQ(screens.w<QLabel>("lbl_acceleration_unit")->text(), "in/s²");
}

TEST_F(SinglePointScreens, RenameKeyboardNamesTheNodeWithinFifteenBytes)
{
    open<ApproachProgramNodeView>(approachTree());
    // Sixteen characters, one more than allowed; the accepted "Approach_first" below has fourteen.
    EXPECT_FALSE(enter("pbn_icon", "A_very_long_name"));
    EXPECT_EQ(refusal(), "Error: The value is between 0 and 15 in length.");
    EXPECT_TRUE(enter("pbn_icon", "Approach_first"));
    EXPECT_EQ(fixture.undo()->undoActionName(), "approach_show_name_update");
    EXPECT_EQ(node<SinglePointMoveContribution>(approachTree())->getTitle(), "Approach_first");
    // The new title has to reach both the shown text and the list, where the node keeps its place
    // at index 0.
    EXPECT_EQ(w<QComboBox>("cmb_waypoints")->currentText(), "Approach_first");
    EXPECT_EQ(w<QComboBox>("cmb_waypoints")->findText("Approach_first"), 0);
    // A name without the kind's word is shown but no longer listed.
    EXPECT_TRUE(enter("pbn_icon", "Entry"));
    EXPECT_EQ(w<QComboBox>("cmb_waypoints")->currentText(), "Entry");
    EXPECT_EQ(w<QComboBox>("cmb_waypoints")->findText("Entry"), -1);
}

TEST_F(SinglePointScreens, TeachingEnablesMoveToAndMovingToThePointAsksTheHost)
{
    open<ApproachProgramNodeView>(approachTree());
    const auto point = node<SinglePointMoveContribution>(approachTree());
    w<QPushButton>("pbn_edit_point")->click();
    // False plays a user who cancels teaching: the point stays undefined and the move button stays
    // off.
    ASSERT_TRUE(fixture.interaction->answerPosition(false));
    EXPECT_FALSE(point->isDefined());
    EXPECT_FALSE(w<QPushButton>("pbn_moveL_to_point")->isEnabled());

    const std::vector<double> pose{0.4, -0.1, 0.3, 3.14, 0, 0};
    w<QPushButton>("pbn_edit_point")->click();
    ASSERT_TRUE(fixture.interaction->answerPosition(true, pose, {0, 1, 2, 3, 4, 5}, std::vector<double>(6, 0.0)));
    EXPECT_TRUE(point->isDefined());
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_pose");
    EXPECT_TRUE(w<QPushButton>("pbn_moveL_to_point")->isEnabled());
    EXPECT_TRUE(w<QPushButton>("pbn_moveJ_to_point")->isEnabled());

    // In the base frame the running pose is the taught one.
    w<QPushButton>("pbn_moveL_to_point")->click();
    ASSERT_TRUE(fixture.interaction->hasPendingMove());
    // Compared without tolerance, so the taught pose has to reach the host unchanged, with no unit
    // conversion or round trip on the way.
    EXPECT_EQ(fixture.interaction->lastMoveLineTarget(), pose);
    // Finishes the line move first. Were it still pending, the check after the MoveJ click could
    // not tell whether that click had started a move.
    fixture.interaction->answerMove(true);
    // Joint angles need the controller's inverse kinematics; without a
    // controller the robot is not sent anywhere.
    w<QPushButton>("pbn_moveJ_to_point")->click();
    EXPECT_FALSE(fixture.interaction->hasPendingMove());
}

TEST_F(SinglePointScreens, AddApproachButtonInsertsTheNextApproachPoint)
{
    open<ApproachProgramNodeView>(approachTree());
    w<QPushButton>("pbn_add_approach")->click();
    // The order matters as much as the name: the new point goes behind the existing approach and
    // ahead of the weld start, so the robot passes it before welding.
    EXPECT_EQ(PositioningHost::childTitles(pattern),
        (std::vector<std::string>{"Approach_0", "Approach_1", "Weldstart_0", "Exit_0"}));
}

TEST_F(SinglePointScreens, ExitScreenOffersStopOrBlendWithItsRadius)
{
    ASSERT_TRUE(open<ExitProgramNodeView>(exitTree()));
    const auto point = node<SinglePointMoveContribution>(exitTree());
    EXPECT_EQ(w<QPushButton>("pbn_moveJ_to_point")->text(), "MoveJ to point");
    EXPECT_TRUE(w<QRadioButton>("rdo_stop")->isChecked());
    // The radius has no meaning while the robot stops at the point, so its frame is enabled by
    // choosing blend and disabled again by choosing stop.
    EXPECT_FALSE(w<QFrame>("frm_blend_radius")->isEnabled());
    EXPECT_EQ(w<QLabel>("lbl_blend_radius")->text(), "mm");

    w<QRadioButton>("rdo_blend")->click();
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_rdo_blend");
    EXPECT_TRUE(point->blendSelected(MoveNode::MOVE_J));
    EXPECT_TRUE(w<QFrame>("frm_blend_radius")->isEnabled());
    // Just under the lower limit of 0.5 mm. The accepted 5 that follows is stored in meters, as
    // 0.005.
    EXPECT_FALSE(enter("le_blend_radius", "0.4"));
    EXPECT_EQ(refusal(), "Error: The value is between 0.5 and 1000.");
    EXPECT_TRUE(enter("le_blend_radius", "5"));
    EXPECT_DOUBLE_EQ(point->blend(MoveNode::MOVE_J), 0.005);
    // One entry, one undo step: the form's slot and the screen do not both store it.
    EXPECT_TRUE(enter("le_blend_radius", "7"));
    // A single undo must lead from 7 mm back to 5 mm. If the entry had been stored twice, the
    // first undo would still leave 0.007.
    ASSERT_TRUE(fixture.undo()->undo());
    EXPECT_DOUBLE_EQ(point->blend(MoveNode::MOVE_J), 0.005);

    w<QRadioButton>("rdo_stop")->click();
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_rdo_stop");
    EXPECT_FALSE(w<QFrame>("frm_blend_radius")->isEnabled());

    // The stop/blend choice of the other move type shows at once.
    w<QPushButton>("pbn_moveL")->click();
    EXPECT_TRUE(w<QRadioButton>("rdo_stop")->isChecked());
    // Stop was already selected for the joint move, so it is the radius that proves the switch: 5
    // mm was entered for MOVE_J, but none for MOVE_L.
    EXPECT_EQ(w<QLineEdit>("le_blend_radius")->text(), "0");

    w<QPushButton>("pbn_add_new_point")->click();
    EXPECT_EQ(PositioningHost::title(pattern->getChildren().back()), "Exit_1");
}

TEST_F(SinglePointScreens, ExitBlendKeyboardTakesInchesUpTo39)
{
    ScreenHost screens(SystemApi::INCH);
    screens.open<ExitProgramNodeView>(screens.exitTree());
    // 39.3 in is 998.22 mm, which the millimeter keyboard's limit of 1000 would allow. The inch
    // keyboard thus has its own, slightly lower bound and not an exact conversion.
    EXPECT_FALSE(screens.enter("le_blend_radius", "39.3"));
    EXPECT_TRUE(screens.enter("le_blend_radius", "1"));
    EXPECT_DOUBLE_EQ(node<SinglePointMoveContribution>(screens.exitTree())->blend(MoveNode::MOVE_J), 0.0254);
}

TEST_F(SinglePointScreens, SafePointScreenAddsTheNextSafePointAfterIt)
{
    ASSERT_TRUE(open<InitialProgramNodeView>(safeTree()));
    EXPECT_EQ(w<QLabel>("lbl_joint_speed")->text(), "Joint speed:");
    EXPECT_EQ(w<QLineEdit>("le_speed")->text(), "60");
    w<QPushButton>("pbn_moveL")->click();
    // The safe point's screen uses its own undo names: the move type is "set_pbn_move_type" here
    // and "pbn_move_type_select" on the approach screen, and a speed entry is "set_speed" instead
    // of "set_acc".
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_pbn_move_type");
    EXPECT_EQ(w<QLineEdit>("le_speed")->text(), "250");
    EXPECT_TRUE(enter("le_speed", "300"));
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_speed");
    w<QPushButton>("pbn_newinitial_point")->click();
    // Index 1 is directly behind the first safe point, so the new one comes before the pattern and
    // is not appended at the end of the root.
    EXPECT_EQ(PositioningHost::title(fixture.rootTree->getChildren().at(1)), "SafePoint_1");
}

// A move at speed or acceleration 0 never ends: the run would stop on it.
TEST_F(SinglePointScreens, SpeedAndAccelerationZeroAreRefusedOnEveryScreen)
{
    struct Case
    {
        const char* name;
        // The three views are different classes, so each case wraps its open call in a function
        // that returns a plain QWidget. The host is a parameter because every case runs on its
        // own, created inside the loop.
        std::function<QWidget*(ScreenHost&)> open;
        std::function<std::shared_ptr<TreeNode>(ScreenHost&)> tree;
    };
    const std::vector<Case> cases{
        {"safe point", [](ScreenHost& s) -> QWidget* { return s.open<InitialProgramNodeView>(s.safeTree()); },
            [](ScreenHost& s) { return s.safeTree(); }},
        {"approach", [](ScreenHost& s) -> QWidget* { return s.open<ApproachProgramNodeView>(s.approachTree()); },
            [](ScreenHost& s) { return s.approachTree(); }},
        {"exit", [](ScreenHost& s) -> QWidget* { return s.open<ExitProgramNodeView>(s.exitTree()); },
            [](ScreenHost& s) { return s.exitTree(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHost screens;
        ASSERT_TRUE(c.open(screens));
        const auto point = node<SinglePointMoveContribution>(c.tree(screens));
        for (const char* field : {"le_speed", "le_acceleration"}) {
            // Reads the contribution anew at each call, so the same lambda gives the value before
            // the entry, after it and after the undo. MOVE_J is the type to read because a new
            // point starts with the joint move.
            const auto stored = [&] {
                return std::string(field) == "le_speed" ? point->speed(MoveNode::MOVE_J)
                                                        : point->acceleration(MoveNode::MOVE_J);
            };
            const QString before = screens.w<QLineEdit>(field)->text();
            const double storedBefore = stored();
            EXPECT_FALSE(screens.enter(field, "0")) << field;
            // Only the start of the message is compared, since the upper limit depends on the
            // field.
            EXPECT_TRUE(screens.refusal().startsWith("Error: The value is between 0 and "))
                << screens.refusal().toStdString();
            // A refused entry must leave the old text in place, or the screen would show a value
            // that the node does not hold.
            EXPECT_EQ(screens.w<QLineEdit>(field)->text(), before) << field;
            EXPECT_FALSE(screens.enter(field, "abc")) << field;
            EXPECT_TRUE(screens.enter(field, "10")) << field;
            // Works because 10 differs from the values a new point starts with; an entry equal to
            // the stored value would not show whether it was stored.
            EXPECT_NE(stored(), storedBefore) << field;
            // One entry, one undo step.
            ASSERT_TRUE(screens.fixture.undo()->undo());
            // The undo also puts the node back as it was, so the acceleration round starts from an
            // unchanged point.
            EXPECT_DOUBLE_EQ(stored(), storedBefore) << field;
        }
    }
}

TEST_F(SinglePointScreens, EachScreenRendersAtItsSize)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*(ScreenHost&)> open;
    };
    const std::vector<Case> cases{
        {"safe_point_screen", [](ScreenHost& s) -> QWidget* { return s.open<InitialProgramNodeView>(s.safeTree()); }},
        {"approach_screen",
            [](ScreenHost& s) -> QWidget* { return s.open<ApproachProgramNodeView>(s.approachTree()); }},
        {"exit_screen", [](ScreenHost& s) -> QWidget* { return s.open<ExitProgramNodeView>(s.exitTree()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenHost screens;
        ASSERT_TRUE(c.open(screens));
        const QImage image = screens.screenshot(QString::fromLatin1(c.name));
        // Compared with the container's actual size and not with 1024 by 640, because a layout may
        // enlarge the window to fit its contents. The grabbed image is measured in device pixels,
        // so the sizes agree at a display scale of 1.
        EXPECT_EQ(image.size(), screens.container.size());
        EXPECT_TRUE(hasContent(image));
    }
}

} // namespace
} // namespace positioning_test
