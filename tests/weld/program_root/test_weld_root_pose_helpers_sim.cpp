// The root's pose and tool helpers: the running pose of a taught point in
// every feature, the inverse-coordinate text, the tool offset, and the TCP
// and feature choices behind them.

#include <cmath>

#include <gtest/gtest.h>
#include <velk_scope/stored_feature.h>
#include <velk_scope/stored_tcp.h>
#include <velk_scope/stored_variable.h>

#include "weld_root_host.h"

using namespace root_test;

namespace {

// Fixture with a weld root and two features to choose from: one shifted and turned, one only
// shifted. The tests work without a controller, so what they compute comes from the host alone.
class PoseHelpers : public ::testing::Test
{
protected:
    PoseHelpers()
    {
        // Plane lies at (0.1, 0.2, 0.3) and is turned a quarter round z, so a mix-up of axes or of
        // the order of two transforms shows in the numbers.
        fixture.host.featureModel()->addFeature(
            std::make_shared<StoredFeature>("Plane", std::vector<double>{0.1, 0.2, 0.3, 0, 0, M_PI / 2}));
        // A name outside ASCII, to see how it is written as an identifier in the script text.
        fixture.host.featureModel()->addFeature(
            std::make_shared<StoredFeature>("焊接", std::vector<double>{0, 0, 0.5, 0, 0, 0}));
        root = fixture.insertRoot();
    }

    WeldRootHost fixture;
    std::shared_ptr<WeldProgramNodeContribution> root;
};

// A feature to choose, the inverse-coordinate text, and the script expression expected for the
// point variable Initial_0_p.
struct RunningPoseCase
{
    const char* feature;
    const char* inverse;
    const char* expected;
};

class RunningPoseText : public PoseHelpers, public ::testing::WithParamInterface<RunningPoseCase>
{ };

} // namespace

// Given the name of a point, getRunningPose returns script text; the overload taking six numbers,
// used further down, computes the pose instead.
TEST_P(RunningPoseText, ExpressionOfATaughtPoint)
{
    const auto& c = GetParam();
    root->setFeatureSelection(c.feature);
    EXPECT_EQ(root->getRunningPose(QString::fromUtf8(c.inverse), "Initial_0_p").toStdString(), c.expected);
}

// The inverse is applied to the point first and the feature last, so it stands innermost. Base and
// Tool add no transform of their own. In the name 焊接 each character becomes "u" and its four-digit
// hex code point, 710a and 63a5, which leaves a plain ASCII identifier.
INSTANTIATE_TEST_SUITE_P(Features, RunningPoseText,
    ::testing::Values(RunningPoseCase{"Base", "", "Initial_0_p"}, RunningPoseCase{"Tool", "", "Initial_0_p"},
        RunningPoseCase{"Base", "1,2,3,0,0,0", "poseTrans({1,2,3,0,0,0},Initial_0_p)"},
        RunningPoseCase{"Plane", "", "poseTrans(Plane,Initial_0_p)"},
        RunningPoseCase{"Plane", "0.5,0,0,0,0,-1.5", "poseTrans(Plane,poseTrans({0.5,0,0,0,0,-1.5},Initial_0_p))"},
        RunningPoseCase{"焊接", "", "poseTrans(u710au63a5,Initial_0_p)"},
        // A stored text that is not six finite numbers is no inverse: never
        // a malformed pose such as "{0}".
        RunningPoseCase{"Base", "0", "Initial_0_p"}, RunningPoseCase{"Plane", "0", "poseTrans(Plane,Initial_0_p)"},
        RunningPoseCase{"Base", "1,2,3", "Initial_0_p"}, RunningPoseCase{"Base", "1,x,3,0,0,0", "Initial_0_p"},
        RunningPoseCase{"Base", "1,2,3,0,0,nan", "Initial_0_p"},
        RunningPoseCase{"Base", "1,2,3,0,0,0);os.exit(", "Initial_0_p"},
        // The literal is written from the numbers read, not copied.
        RunningPoseCase{"Base", " 1, 2,3,0,0,0", "poseTrans({1,2,3,0,0,0},Initial_0_p)"}));

TEST_F(PoseHelpers, InverseOfAFeatureIsEmptyForBaseAndToolAndComposesToIdentityOtherwise)
{
    // No choice has been made yet, so this checks the starting feature, Base.
    EXPECT_TRUE(root->obtainTheInverseCoordinateSystem().isEmpty());
    root->setFeatureSelection("Tool");
    EXPECT_TRUE(root->obtainTheInverseCoordinateSystem().isEmpty());

    root->setFeatureSelection("Plane");
    // For Plane the inverse is a shift of (-0.2, 0.1, -0.3) with a quarter turn back round z.
    const QString inverse = root->obtainTheInverseCoordinateSystem();
    ASSERT_EQ(inverse.split(',').size(), 6) << inverse.toStdString();
    // A point taught in the feature's own frame comes back where it was.
    const std::vector<double> taught{0.4, 0.1, 0.2, 0, 0, 0.3};
    // The inverse takes the position (0.4, 0.1, 0.2) to (-0.1, -0.3, -0.1), and Plane then takes
    // that back to (0.4, 0.1, 0.2).
    const auto running = root->getRunningPose(inverse, taught);
    ASSERT_EQ(running.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(running[i], taught[i], 1e-9) << i;
}

TEST_F(PoseHelpers, NumericRunningPoseInEachCase)
{
    const std::vector<double> pose{0.1, 0, 0, 0, 0, 0};
    EXPECT_EQ(root->getRunningPose("", pose), pose);
    // "0" is not six numbers and so counts as no inverse, just like the empty text.
    EXPECT_EQ(root->getRunningPose("0", pose), pose);
    const auto shifted = root->getRunningPose("0,0,1,0,0,0", pose);
    ASSERT_EQ(shifted.size(), 6u);
    EXPECT_NEAR(shifted[2], 1.0, 1e-12);

    root->setFeatureSelection("Plane");
    // The offset (0.1, 0, 0) turns into (0, 0.1, 0) and is added to the origin (0.1, 0.2, 0.3),
    // which gives (0.1, 0.3, 0.3).
    const auto inPlane = root->getRunningPose("", pose);
    ASSERT_EQ(inPlane.size(), 6u);
    // The plane is turned a quarter round z: its x axis is the base's y.
    EXPECT_NEAR(inPlane[0], 0.1, 1e-9);
    EXPECT_NEAR(inPlane[1], 0.3, 1e-9);
}

// Failure is reported as an empty vector, so a caller has to check the size before it reads a pose
// or joints.
TEST_F(PoseHelpers, FailingControllerMathsGiveNothingRatherThanAWrongPose)
{
    const std::vector<double> notAPose{0.1, NAN, 0, 0, 0, 0};
    EXPECT_TRUE(root->poseTrans({0, 0, 0, 0, 0, 0}, notAPose).empty());
    // The failed transform inside getRunningPose reaches the caller as an empty result too.
    EXPECT_TRUE(root->getRunningPose("0,0,1,0,0,0", notAPose).empty());
    // A pose variable chosen as feature has no pose to compute with.
    fixture.host.variableModel()->addVariable(std::make_shared<StoredVariable>("frame_var", Variable::POSE));
    root->setFeatureSelection("frame_var");
    EXPECT_TRUE(root->getRunningPose("", std::vector<double>(6, 0.0)).empty());
    // The text form needs no value: it just names the variable, so it works where the numeric form
    // gives nothing.
    EXPECT_EQ(root->getRunningPose("", "P").toStdString(), "poseTrans(frame_var,P)");
    // Without a controller no joint angles can be computed.
    EXPECT_TRUE(root->getRunningJointPositions("", std::vector<double>(6, 0.0), std::vector<double>(6, 0.0)).empty());
}

// A bad piece is dropped and not replaced, so later values move up: "1,x,3" gives {1, 3}. The
// result can therefore have fewer than six values, and its length must be checked before it is
// used as a pose.
TEST(InverseText, ParsingSkipsBadPiecesAndReportsThem)
{
    WeldRootHost fixture;
    auto root = fixture.insertRoot();
    testing::internal::CaptureStderr();
    const auto values = root->analyzingTheInverseCoordinateSystem("1,x,3");
    // Ends the capture, so it has to come after the call whose message is wanted.
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(values, (std::vector<double>{1, 3}));
    EXPECT_NE(messages.find("Invalid argument: "), std::string::npos);
    // The empty piece after the last comma adds no value.
    EXPECT_EQ(root->analyzingTheInverseCoordinateSystem("1,2,"), (std::vector<double>{1, 2}));
}

TEST_F(PoseHelpers, ToolOffsetFollowsTheTcpChoice)
{
    fixture.host.tcpModel()->addTcp(std::make_shared<StoredTcp>("Torch", std::vector<double>{0, 0, 0.3, 0, 0, 0}));
    fixture.host.tcpModel()->addTcp(std::make_shared<StoredTcp>("Laser", std::vector<double>{0, 0.1, 0.2, 0, 0, 0}));
    // Laser becomes the active TCP, which is what the initial choice, type 0, follows for its
    // offset.
    fixture.host.tcpModel()->setDefaultTcp("Laser");

    EXPECT_EQ(root->getTcpNames(), (QStringList{"Use Active TCP", "Ignore Active TCP", "TCP", "Torch", "Laser"}));
    EXPECT_EQ(root->getTcpSelectionType(), 0);
    EXPECT_EQ(root->getRealTcpOffset(), (std::vector<double>{0, 0.1, 0.2, 0, 0, 0}));

    // The selection type is 0 for the active TCP, 1 for ignoring it, which gives a zero offset,
    // and 2 for a TCP chosen by name.
    root->setTcpSelection("Ignore Active TCP");
    EXPECT_EQ(root->getTcpSelectionType(), 1);
    EXPECT_EQ(root->getRealTcpOffset(), std::vector<double>(6, 0.0));

    root->setTcpSelection("Torch");
    EXPECT_EQ(root->getTcpSelectionType(), 2);
    EXPECT_EQ(std::string(root->cmbTcpShow), "Torch");
    EXPECT_EQ(root->getRealTcpOffset(), (std::vector<double>{0, 0, 0.3, 0, 0, 0}));

    // A TCP that no longer exists gives the zero offset.
    root->setTcpSelection("Gone");
    EXPECT_EQ(root->getRealTcpOffset(), std::vector<double>(6, 0.0));

    // One undo step per choice, restoring every key it wrote.
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_tcp");
    // Three choices were made: Ignore Active TCP, Torch and Gone. This undo takes back Gone, and
    // the two further down take back Torch and Ignore Active TCP, which leaves type 0 again.
    fixture.undo()->undo();
    EXPECT_EQ(std::string(root->cmbTcpShow), "Torch");
    EXPECT_EQ(root->getRealTcpOffset(), (std::vector<double>{0, 0, 0.3, 0, 0, 0}));
    fixture.undo()->undo();
    fixture.undo()->undo();
    EXPECT_EQ(root->getTcpSelectionType(), 0);
}

// Hidden is left out as not joggable and count because it is no pose. The variable Plane shares
// its name with a feature, so the name is listed once, in the feature's place.
TEST_F(PoseHelpers, FeatureListHoldsJoggableFeaturesThenPoseVariablesOnce)
{
    fixture.host.featureModel()->addFeature(
        std::make_shared<StoredFeature>("Hidden", std::vector<double>(6, 0.0), false, true));
    fixture.host.variableModel()->addVariable(std::make_shared<StoredVariable>("Plane", Variable::POSE));
    fixture.host.variableModel()->addVariable(std::make_shared<StoredVariable>("count", Variable::NUMBER));
    fixture.host.variableModel()->addVariable(std::make_shared<StoredVariable>("frame_var", Variable::POSE));
    EXPECT_EQ(root->getFeatureNames(), (QStringList{"Base", "Tool", "Plane", "焊接", "frame_var"}));

    root->setFeatureSelection("Plane");
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_feature");
    EXPECT_EQ(std::string(root->cmbFeatureShow), "Plane");
    // Has to bring back both the name shown and the stored feature, which is why selectFeature is
    // read as well.
    fixture.undo()->undo();
    EXPECT_EQ(std::string(root->cmbFeatureShow), "Base");
    const std::shared_ptr<Feature> feature = root->selectFeature;
    EXPECT_EQ(feature->getDisplayName(), "Base");
}
