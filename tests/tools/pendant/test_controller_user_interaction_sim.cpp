// The pendant's robot interaction against the simulated controller.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <cmath>

#include <controller_sim_testing/controller_sim_process.h>
#include <velk_scope/host_system_api.h>
#include <velk_sdk/robot_proxy.h>

#include "controller_user_interaction.h"
#include "window_test_support.h"

namespace {

using controller_sim_testing::ControllerSimProcess;

// Throws a type error when the value is not an array of numbers, so a state that lacks the field
// ends the test there instead of being compared as an empty vector.
std::vector<double> toVector(const nlohmann::json& values)
{
    return values.get<std::vector<double>>();
}

// The size check comes first because the loop indexes both vectors by the length of `actual`. A
// failed ASSERT leaves only this helper, so the calling test still runs its later checks.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-6)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "index " << i;
}

// Matches by class name through Qt's meta-object, so the dialog's type is not needed here. Only a
// visible dialog counts: one that was closed but is not deleted yet gives null, which lets the
// tests use this both to wait for the dialog and to check that it has gone.
QDialog* teachDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("TeachPositionDialog") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

// Searches the dialog's children at any depth by object name and gives null when there is none, so
// the names in the tests must match those the dialogs set.
QPushButton* button(QDialog* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

QDialog* moveDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("MoveDialog") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

// The user's thumb on the move dialog's button.
QPushButton* holdToMove()
{
    QDialog* dialog = nullptr;
    // The condition stores the dialog as it looks for it, so the pointer used below is the one
    // that ended the wait. Null goes back to the test, which asserts on it.
    if (!waitFor([&] { return (dialog = moveDialog()) != nullptr; }))
        return nullptr;
    return button(dialog, "pbn_hold_to_move");
}

// What the teach callback delivered. The calls are counted, not flagged, so that a second answer
// to one request shows up.
struct Taught
{
    int calls = 0;
    bool onGuiThread = false;
    bool accepted = false;
    std::vector<double> pose, joints, tcpOffset;
};

// The outcome of one move request. `code` starts at 0, which is also the code of a successful
// move, so it means something only once `calls` is above 0.
struct Moved
{
    int calls = 0;
    bool onGuiThread = false;
    bool reached = false;
    int code = 0;
};

// Gives each test a simulated controller of its own and the interaction under test. `sim` is
// declared first and so is destroyed last, and TearDown drops the interaction while the simulator
// object still exists.
class UserInteractionSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        // A fatal failure in SetUp keeps the test body from running, so no test meets a null
        // `interaction`. TearDown still runs, and resetting a null pointer does nothing.
        ASSERT_TRUE(sim.start(&why)) << why;
        interaction = std::make_shared<ControllerUserInteraction>(
            ControllerLink::Settings::fromEnvironment(), nullptr, std::make_shared<tesk::velk_scope::HostSystemApi>());
    }
    void TearDown() override
    {
        // A test that failed an ASSERT may leave its dialog behind, and it would be found by the
        // next test's teachDialog(). Hidden dialogs are deleted as well. topLevelWidgets() returns
        // a list of its own, so deleting a widget does not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("TeachPositionDialog"))
                delete widget;
        interaction.reset();
    }

    // Opens a teach request whose answer is written into `taught`. The callback keeps a reference,
    // so `taught` must live until the answer has come or can no longer come.
    void teach(Taught& taught)
    {
        interaction->getUserDefinedRobotPosition(
            [&taught](bool accepted, std::vector<double> pose, std::vector<double> joints, std::vector<double> tcp) {
                ++taught.calls;
                // The thread has to be compared inside the callback; once the test reads the
                // result, nothing tells which thread delivered it.
                taught.onGuiThread = QThread::currentThread() == qApp->thread();
                taught.accepted = accepted;
                taught.pose = pose;
                taught.joints = joints;
                taught.tcpOffset = tcp;
            });
    }

    // Makes a callback that writes into `moved` by reference, under the same lifetime rule as
    // teach(): the Moved must outlast the request.
    tesk::velk_scope::UserInteraction::MoveCallback recorder(Moved& moved)
    {
        return [&moved](bool reached, int code) {
            ++moved.calls;
            moved.onGuiThread = QThread::currentThread() == qApp->thread();
            moved.reached = reached;
            moved.code = code;
        };
    }

    ControllerSimProcess sim;
    std::shared_ptr<ControllerUserInteraction> interaction;
};

TEST_F(UserInteractionSim, TeachShowsTheControllersPositionAndAcceptHandsItOn)
{
    const std::vector<double> joints{0.1, -1.2, 1.3, -1.5, -1.4, 0.2};
    const std::vector<double> tcpOffset{0.0, 0.0, 0.2, 0.0, 0.0, 0.1};
    sim.admin().setJointPositions(joints);
    tesk::velk_sdk::RobotProxy robot;
    ASSERT_EQ(robot.connect("127.0.0.1", 30000), 0);
    ASSERT_EQ(robot.login("velk", "907185"), 0);
    ASSERT_EQ(robot.selectRobot(0), 0);
    ASSERT_EQ(robot.getRobotConfig()->setTcpOffset(tcpOffset), 0);
    // Read only after the joints and the TCP offset are set, so that this is the pose the dialog
    // has to hand on.
    const std::vector<double> pose = toVector(sim.admin().state()["robot"]["tcp_pose"]);

    Taught taught;
    teach(taught);
    QDialog* dialog = nullptr;
    // Waits for the dialog and then for its Accept button to be enabled; the && keeps the button
    // from being looked up before there is a dialog.
    ASSERT_TRUE(waitFor([&] {
        dialog = teachDialog();
        return dialog && button(dialog, "pbn_accept")->isEnabled();
    }));
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tbw_position"));
    // Row 1 holds the joints and row 2 the TCP offset: 0.1 rad is 5.7296 degrees, shown as 5.73,
    // and 0.2 m is shown as 200.00 mm.
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("5.73")) << "joint angles in degrees";
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("200.00")) << "TCP offset in mm";
    EXPECT_EQ(taught.calls, 0) << "nothing is handed on before the user decides";

    button(dialog, "pbn_accept")->click();
    ASSERT_TRUE(waitFor([&] { return taught.calls > 0; }));
    // The condition never holds, so this simply lets time pass, in which a second answer would
    // raise `calls` above 1.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(taught.calls, 1);
    EXPECT_TRUE(taught.onGuiThread);
    EXPECT_TRUE(taught.accepted);
    expectNear(taught.joints, joints);
    expectNear(taught.pose, pose);
    expectNear(taught.tcpOffset, tcpOffset);
    EXPECT_EQ(teachDialog(), nullptr);
}

TEST_F(UserInteractionSim, TeachShowsLengthsInTheHostsUnit)
{
    const std::vector<double> pose = toVector(sim.admin().state()["robot"]["tcp_pose"]);
    struct Case
    {
        tesk::velk_scope::SystemApi::UnitType unit;
        double perMetre;
        int decimals;
        const char* caption;
    };
    // The expected factor from metres: 1000 for millimetres, and 1000 / 25.4 = 39.37 for inches,
    // which are shown with four decimals instead of two.
    for (const Case& c : {Case{tesk::velk_scope::SystemApi::MILLIMETER, 1000.0, 2, "mm"},
             Case{tesk::velk_scope::SystemApi::INCH, 1000.0 / 25.4, 4, "inch"}}) {
        SCOPED_TRACE(c.caption);
        auto system = std::make_shared<tesk::velk_scope::HostSystemApi>();
        system->setUnitType(c.unit);
        // Replaces the interaction from SetUp, or from the previous case, before any dialog of
        // this case is open, so that the dialog takes its unit from this `system`.
        interaction
            = std::make_shared<ControllerUserInteraction>(ControllerLink::Settings::fromEnvironment(), nullptr, system);
        Taught taught;
        teach(taught);
        QDialog* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            dialog = teachDialog();
            return dialog && button(dialog, "pbn_accept")->isEnabled();
        }));
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tbw_position"));
        EXPECT_EQ(table->item(0, 0)->text(), QString::number(pose[0] * c.perMetre, 'f', c.decimals));
        // Columns 3 to 5 of the pose are rotations, so the host's length unit must leave them
        // alone.
        EXPECT_EQ(table->item(0, 3)->text(), QString::number(pose[3] * 180.0 / M_PI, 'f', 2)) << "angles in degrees";
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("lbl_units"))->text().contains(c.caption));
        button(dialog, "pbn_cancel")->click();
        // `taught` belongs to this round of the loop and the callback refers to it, so the answer
        // has to be in before the round ends.
        ASSERT_TRUE(waitFor([&] { return taught.calls > 0; }));
    }
}

TEST_F(UserInteractionSim, CancelHandsOnNothing)
{
    Taught taught;
    teach(taught);
    QDialog* dialog = nullptr;
    // Waits only for the dialog, not for Accept, so Cancel must work whether or not a position has
    // been read yet.
    ASSERT_TRUE(waitFor([&] { return (dialog = teachDialog()) != nullptr; }));
    button(dialog, "pbn_cancel")->click();
    ASSERT_TRUE(waitFor([&] { return taught.calls > 0; }));
    EXPECT_EQ(taught.calls, 1);
    EXPECT_TRUE(taught.onGuiThread);
    EXPECT_FALSE(taught.accepted);
    // The vectors are empty from the start; it is the one counted call above that shows the
    // callback really delivered them empty.
    EXPECT_TRUE(taught.pose.empty());
    EXPECT_TRUE(taught.joints.empty());
    EXPECT_TRUE(taught.tcpOffset.empty());
}

TEST_F(UserInteractionSim, AnUnreachableControllerCannotBeTaughtFromUntilItIsBack)
{
    sim.kill();
    Taught taught;
    teach(taught);
    QDialog* dialog = nullptr;
    // Captures `dialog` by reference and so follows it as the wait below sets it. Gives null until
    // the dialog is there, hence the check before the text is read.
    auto status = [&] { return dialog ? dialog->findChild<QLabel*>(QStringLiteral("lbl_status")) : nullptr; };
    ASSERT_TRUE(waitFor([&] {
        dialog = teachDialog();
        return status() && status()->text().contains(QStringLiteral("cannot be read"));
    }));
    EXPECT_FALSE(button(dialog, "pbn_accept")->isEnabled());

    std::string why;
    // Starts the simulator again while the same dialog stays open, so Accept can only become
    // enabled if the dialog goes on trying to read the position.
    ASSERT_TRUE(sim.start(&why)) << why;
    EXPECT_TRUE(waitFor([&] { return button(dialog, "pbn_accept")->isEnabled(); }, 10000))
        << "the open dialog picks the controller up again";
    button(dialog, "pbn_cancel")->click();
    ASSERT_TRUE(waitFor([&] { return taught.calls > 0; }));
    EXPECT_FALSE(taught.accepted);
}

TEST_F(UserInteractionSim, MoveRequestsDriveTheRobotAndAnswerOnTheGuiThread)
{
    const std::vector<double> start{0.0, -1.4, 1.4, -1.5, -1.5, 0.0};
    const std::vector<double> jointTarget{0.2, -1.3, 1.3, -1.5, -1.5, 0.1};
    // Puts the robot at the joint target for a moment to let the simulator work out the matching
    // pose. The line move then aims at a pose the robot is known to reach.
    sim.admin().setJointPositions(jointTarget);
    const std::vector<double> poseTarget = toVector(sim.admin().state()["robot"]["tcp_pose"]);
    sim.admin().setJointPositions(start);

    struct Case
    {
        const char* name;
        // Each request takes only the callback, so that the three kinds of move run through the
        // same steps below.
        std::function<void(tesk::velk_scope::UserInteraction::MoveCallback)> request;
        bool reached;
        int code;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"joint move", [&](auto done) { interaction->requestUserToMoveJoint(jointTarget, done); }, true, 0,
            [&] { expectNear(toVector(sim.admin().state()["robot"]["joints"]), jointTarget, 1e-4); }},
        {"line move", [&](auto done) { interaction->requestUserToMoveLine(poseTarget, done); }, true, 0,
            [&] { expectNear(toVector(sim.admin().state()["robot"]["tcp_pose"]), poseTarget, 1e-4); }},
        {"unreachable pose",
            [&](auto done) {
                // A point 5 m out along each axis is beyond the robot, so the request must end
                // with an error code instead of a move.
                interaction->requestUserToMoveLine({5.0, 5.0, 5.0, 0.0, 0.0, 0.0}, done);
            },
            false, tesk::common_interface::InvalidParameter, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The joint move and the line move have the same destination, so without going back to the
        // start the second would already be there and prove nothing.
        sim.admin().setJointPositions(start);
        Moved moved;
        c.request(recorder(moved));
        EXPECT_EQ(moved.calls, 0) << "the request does not block the GUI thread";
        QPushButton* hold = holdToMove();
        ASSERT_NE(hold, nullptr) << "no move dialog";
        // Gives a robot that starts too early the time to do so before the state is checked.
        waitFor([] { return false; }, 200);
        EXPECT_TRUE(sim.admin().state()["robot"]["steady"].get<bool>()) << "moved before the button was held";
        QTest::mousePress(hold, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return moved.calls > 0; }, 20000));
        // The answer may have closed the dialog and taken the button with it, so `hold` is used
        // again only while a move dialog is showing.
        if (moveDialog())
            QTest::mouseRelease(hold, Qt::LeftButton);
        EXPECT_EQ(moved.calls, 1);
        EXPECT_TRUE(moved.onGuiThread);
        EXPECT_EQ(moved.reached, c.reached);
        EXPECT_EQ(moved.code, c.code);
        c.check();
    }
}

TEST_F(UserInteractionSim, ClosingThePendantStopsAMoveInHand)
{
    const std::vector<double> start{0.0, -1.5708, 1.5708, -1.5708, -1.5708, 0.0};
    // Three radians on the base joint: several seconds at the pendant's joint speed.
    const std::vector<double> far{3.0, -1.5708, 1.5708, -1.5708, -1.5708, 0.0};
    sim.admin().setJointPositions(start);
    Moved moved;
    interaction->requestUserToMoveJoint(far, recorder(moved));
    auto base = [&] { return toVector(sim.admin().state()["robot"]["joints"]).at(0); };
    QPushButton* hold = holdToMove();
    ASSERT_NE(hold, nullptr);
    QTest::mousePress(hold, Qt::LeftButton);
    // The base has to be on its way first, or the checks below would also pass for a robot that
    // never moved.
    ASSERT_TRUE(waitFor([&] { return base() > 0.01; }, 10000)) << "the move did not start";

    // From here on `hold` must not be touched, which is why the press is never released in this
    // test.
    interaction.reset();
    EXPECT_EQ(moveDialog(), nullptr) << "the move dialog outlived the pendant";
    const double stoppedAt = base();
    // The target is 3.0 rad, so a destructor that waited for the move to end would leave the base
    // there, well past 2.5.
    EXPECT_LT(stoppedAt, 2.5) << "the destructor waited for the robot to arrive";
    waitFor([] { return false; }, 300);
    EXPECT_NEAR(base(), stoppedAt, 1e-3) << "the robot was left moving";
    EXPECT_TRUE(sim.admin().state()["robot"]["steady"].get<bool>());
    // `moved` is still alive here, so an answer that arrives late would be counted and not lost.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(moved.calls, 0) << "no answer reaches a closed pendant";
}

TEST_F(UserInteractionSim, MoveWithoutControllerFailsOnTheGuiThread)
{
    sim.kill();
    Moved moved;
    interaction->requestUserToMoveJoint({0, 0, 0, 0, 0, 0}, recorder(moved));
    // The dialog is expected even with the controller gone; the failure is reported only after the
    // button is held.
    QPushButton* hold = holdToMove();
    ASSERT_NE(hold, nullptr);
    QTest::mousePress(hold, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return moved.calls > 0; }, 10000));
    EXPECT_TRUE(moved.onGuiThread);
    EXPECT_FALSE(moved.reached);
    EXPECT_NE(moved.code, 0);
}

// A pendant moves the robot only while the user holds the button: letting
// go stops it where it is, holding again goes on, and Stop (the window's
// Stop and Escape) or closing the dialog stops it at once.
TEST_F(UserInteractionSim, TheRobotMovesOnlyWhileTheButtonIsHeld)
{
    const std::vector<double> start{0.0, -1.5708, 1.5708, -1.5708, -1.5708, 0.0};
    const std::vector<double> far{3.0, -1.5708, 1.5708, -1.5708, -1.5708, 0.0};
    auto base = [&] { return toVector(sim.admin().state()["robot"]["joints"]).at(0); };
    // Compares two positions taken some time apart and also asks for the controller's own steady
    // flag, so neither a slow creep nor a stale flag passes as standing still.
    auto standsStill = [&] {
        const double at = base();
        waitFor([] { return false; }, 300);
        return std::abs(base() - at) < 1e-3 && sim.admin().state()["robot"]["steady"].get<bool>();
    };

    struct Case
    {
        const char* name;
        std::function<void(QPushButton*)> stop;
        bool dialogStays;
    };
    // The three ways to stop. Only the last closes the dialog, and with it the request ends; after
    // the other two the same request must still be open.
    const Case cases[] = {
        {"released", [](QPushButton* hold) { QTest::mouseRelease(hold, Qt::LeftButton); }, true},
        {"Stop", [&](QPushButton*) { interaction->stopMotion(); }, true},
        {"dialog closed", [](QPushButton*) { moveDialog()->reject(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.admin().setJointPositions(start);
        Moved moved;
        interaction->requestUserToMoveJoint(far, recorder(moved));
        QPushButton* hold = holdToMove();
        ASSERT_NE(hold, nullptr);
        QTest::mousePress(hold, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return base() > 0.01; }, 10000)) << "the move did not start";

        c.stop(hold);
        // The limit is shorter than the several seconds the whole move takes, so arriving at the
        // target does not pass for a stop.
        EXPECT_TRUE(waitFor([&] { return sim.admin().state()["robot"]["steady"].get<bool>(); }, 2000));
        const double stoppedAt = base();
        EXPECT_LT(stoppedAt, 2.5) << "the robot went on to the point";
        EXPECT_TRUE(standsStill());

        if (c.dialogStays) {
            EXPECT_EQ(moved.calls, 0) << "a stop is no answer: the user may hold on again";
            // Stop may leave the button down, while a release has already let it up. It must be up
            // before the next press can count as holding again.
            if (hold->isDown())
                QTest::mouseRelease(hold, Qt::LeftButton);
            QTest::mousePress(hold, Qt::LeftButton);
            // Measured from where the robot stopped, so this holds only if the move goes on from
            // there towards the target.
            EXPECT_TRUE(waitFor([&] { return base() > stoppedAt + 0.01; }, 10000)) << "holding again goes on";
            QTest::mouseRelease(hold, Qt::LeftButton);
            EXPECT_TRUE(waitFor([&] { return sim.admin().state()["robot"]["steady"].get<bool>(); }, 2000));
            EXPECT_TRUE(standsStill());
            // Closing the dialog ends the request, so from here on these cases expect what the
            // closed-dialog case does: one answer, not reached.
            moveDialog()->reject();
        }
        ASSERT_TRUE(waitFor([&] { return moved.calls > 0; }));
        EXPECT_EQ(moved.calls, 1);
        EXPECT_FALSE(moved.reached);
        EXPECT_EQ(moveDialog(), nullptr);
    }
}

// The teach dialog jogs the robot a step at a time, along the base frame's
// axes or joint by joint, so that a point can be taught without other tools.
TEST_F(UserInteractionSim, TeachDialogJogsTheRobot)
{
    sim.admin().setJointPositions({0.0, -1.2, 1.4, -1.5, -1.5, 0.0});
    Taught taught;
    teach(taught);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = teachDialog()) != nullptr; }));
    auto* frame = dialog->findChild<QComboBox*>(QStringLiteral("cmb_jog_frame"));
    auto* step = dialog->findChild<QComboBox*>(QStringLiteral("cmb_jog_step"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(step, nullptr);
    step->setCurrentIndex(2); // 10 mm or 10 degrees

    struct Case
    {
        const char* name;
        int frame;
        const char* button;
        const char* value; // what the step changes
        int index;
        double change;
    };
    // The buttons count axes and joints from 0, so J6 is button 5. The expected changes are in the
    // controller's units: 10 mm is 0.010 m and 10 degrees is 0.1745 rad.
    for (const Case& c : {Case{"X+ 10 mm", 0, "pbn_jog_plus_0", "tcp_pose", 0, 0.010},
             Case{"Z- 10 mm", 0, "pbn_jog_minus_2", "tcp_pose", 2, -0.010},
             Case{"J1+ 10 degrees", 1, "pbn_jog_plus_0", "joints", 0, 10.0 * M_PI / 180.0},
             Case{"J6- 10 degrees", 1, "pbn_jog_minus_5", "joints", 5, -10.0 * M_PI / 180.0}}) {
        SCOPED_TRACE(c.name);
        frame->setCurrentIndex(c.frame);
        // Index 2 means 10 mm in frame 0 and 10 degrees in frame 1. It is chosen again after the
        // frame, so that switching frames cannot leave another step selected.
        step->setCurrentIndex(2);
        // Taken anew for each case, because every jog starts from where the last one ended.
        const std::vector<double> before = toVector(sim.admin().state()["robot"][c.value]);
        button(dialog, c.button)->click();
        ASSERT_TRUE(waitFor(
            [&] {
                // Both checks read one snapshot. The robot is also steady before the jog begins,
                // so the value must have changed as well; a change alone would be seen in the
                // middle of the step.
                const auto robot = sim.admin().state()["robot"];
                return robot["steady"].get<bool>()
                    && std::abs(toVector(robot[c.value])[size_t(c.index)] - before[size_t(c.index)]) > 1e-4;
            },
            10000));
        EXPECT_NEAR(
            toVector(sim.admin().state()["robot"][c.value])[size_t(c.index)] - before[size_t(c.index)], c.change, 1e-4);
    }
    button(dialog, "pbn_cancel")->click();
}

TEST_F(UserInteractionSim, NoRobotPictures)
{
    EXPECT_EQ(interaction->getRobotThumb({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}), nullptr);
}

} // namespace
