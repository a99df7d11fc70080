// A taught point whose stored pose or joint list is not six finite numbers
// makes its node undefined, so the run refuses it by name before anything
// moves: lists the script moves to and lists it only writes
// ("Linear_0_end_q = {1}") alike. The script can still be written, to be
// looked at. A list no script line reads (a tool offset, a circular
// segment's joint angles) refuses nothing: the program welds as before.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include <gtest/gtest.h>
#include <velk_scope/host_program_node.h>
#include <velk_scope/undefined_reason.h>

#include "program_common/example_program_nodes.h"
#include "spot/spot_test_host.h"

using namespace spot_test;
using namespace example_program_nodes;

namespace {

// One list of a taught point in an example program.
struct ListCase
{
    const char* program;
    const char* title;
    const char* key;
    bool scriptReadsIt = true;
};

class StoredTaughtPoints : public ::testing::TestWithParam<ListCase>
{
protected:
    void SetUp() override
    {
        host.host.loadInstallation(examplePath("seam_welding_installation.json"));
        host.host.loadProgram(examplePath(GetParam().program));
        ASSERT_EQ(undefinedTitles(), std::vector<std::string>{}) << "the example runs as it is";
    }

    std::vector<std::string> undefinedTitles()
    {
        std::vector<std::string> titles;
        forEachNode(host.host.programModel()->getRootTreeNode(), [&](const std::shared_ptr<TreeNode>& node) {
            const auto contribution = node->getProgramNode()->getProgramNodeContribution();
            if (contribution && !contribution->isDefined())
                titles.push_back(contribution->getTitle());
        });
        return titles;
    }

    std::shared_ptr<DataModel> modelOf(const std::string& title)
    {
        std::shared_ptr<DataModel> found;
        forEachNode(host.host.programModel()->getRootTreeNode(), [&](const std::shared_ptr<TreeNode>& node) {
            const auto program = std::dynamic_pointer_cast<HostProgramNode>(node->getProgramNode());
            const auto contribution = program ? program->getProgramNodeContribution() : nullptr;
            if (contribution && contribution->getTitle() == title)
                found = program->dataModel();
        });
        return found;
    }

    // The program as a file holding `values` under the case's key (nothing
    // without them), loaded.
    void storeAndLoad(const std::optional<std::vector<double>>& values)
    {
        const auto model = modelOf(GetParam().title);
        ASSERT_TRUE(model) << GetParam().title;
        ASSERT_TRUE(model->isSet(GetParam().key)) << "the example stores " << GetParam().key;
        if (values)
            model->set(GetParam().key, *values);
        else
            model->remove(GetParam().key);
        const std::string path = dir.filePath(QStringLiteral("program.json")).toStdString();
        host.host.saveProgram(path);
        host.host.loadProgram(path);
    }

    std::string whyNotDefined(const std::string& title)
    {
        std::string why;
        forEachNode(host.host.programModel()->getRootTreeNode(), [&](const std::shared_ptr<TreeNode>& node) {
            const auto contribution = node->getProgramNode()->getProgramNodeContribution();
            if (contribution && contribution->getTitle() == title)
                why = dynamic_cast<UndefinedReason&>(*contribution).whyNotDefined();
        });
        return why;
    }

    SpotHost host{true};
    QTemporaryDir dir;
};

} // namespace

TEST_P(StoredTaughtPoints, ListOfAnotherLengthMakesItsNodeUndefined)
{
    const std::string script = host.host.generateScript();
    const std::vector<std::vector<double>> wrongLengths{{0.4, 0.1, 0.3}, {0.4, 0.1, 0.3, 3.1, 0, 0, 1}, {}};
    for (const auto& values : wrongLengths) {
        SCOPED_TRACE(values.size());
        storeAndLoad(values);
        const auto undefined = undefinedTitles();
        EXPECT_EQ(std::find(undefined.begin(), undefined.end(), GetParam().title) != undefined.end(),
            GetParam().scriptReadsIt)
            << GetParam().key << " of " << values.size() << " numbers";
        EXPECT_NO_THROW(host.host.generateScript()) << "its script is shown all the same";
        if (!GetParam().scriptReadsIt) {
            EXPECT_EQ(host.host.generateScript(), script) << "a list no script line reads changes nothing";
        }
    }
    storeAndLoad(std::vector<double>{0.4, 0.1, 0.3, 3.1, 0, 0});
    EXPECT_EQ(undefinedTitles(), std::vector<std::string>{}) << "six numbers run";
}

// A point marked taught whose file lost a list the script reads would move
// to the untaught six zeros, the base's origin: it is refused naming the
// list's key. One no script line reads reads its default.
TEST_P(StoredTaughtPoints, AListLeftOutOfAPointMarkedTaughtIsRefusedNamingIt)
{
    storeAndLoad(std::nullopt);
    const std::string why = whyNotDefined(GetParam().title);
    if (GetParam().scriptReadsIt) {
        EXPECT_NE(why.find("key '" + std::string(GetParam().key) + "' holds nothing, though key '"), std::string::npos)
            << why;
    } else {
        EXPECT_EQ(why, "");
    }
}

// A file holds no infinity or not-a-number, but a value can reach the data
// model by other ways (a controller that answers one when the point is taught).
TEST_P(StoredTaughtPoints, NumberThatIsNotFiniteMakesItsNodeUndefined)
{
    for (const double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        modelOf(GetParam().title)->set(GetParam().key, std::vector<double>{0.4, 0.1, value, 3.1, 0, 0});
        const auto undefined = undefinedTitles();
        EXPECT_EQ(std::find(undefined.begin(), undefined.end(), GetParam().title) != undefined.end(),
            GetParam().scriptReadsIt);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTaughtPoint, StoredTaughtPoints,
    ::testing::Values(ListCase{"seam_welding_program.json", "SafePoint_0", "initialPointPose"},
        ListCase{"seam_welding_program.json", "SafePoint_0", "initialPointJoints"},
        ListCase{"seam_welding_program.json", "Approach_0", "approachPointPose"},
        ListCase{"seam_welding_program.json", "Approach_0", "approachPointTcpOffset", false},
        ListCase{"seam_welding_program.json", "Weldstart_0", "weldstart_pose"},
        ListCase{"seam_welding_program.json", "Weldstart_0", "weldstart_joints"},
        ListCase{"seam_welding_program.json", "Linear_0", "endPose"},
        ListCase{"seam_welding_program.json", "Linear_1", "endJoints"},
        ListCase{"seam_welding_program.json", "Linear_1", "endTcpOffset", false},
        ListCase{"seam_welding_program.json", "Circular_0", "viaPose"},
        ListCase{"seam_welding_program.json", "Circular_0", "endPose"},
        ListCase{"seam_welding_program.json", "Circular_0", "viaJoints", false},
        ListCase{"seam_welding_program.json", "BindPoint_0", "bindPointPose"},
        ListCase{"seam_welding_program.json", "BindPoint_1", "bindPointTcpOffset", false},
        ListCase{"seam_welding_program.json", "Exit_0", "exitPointPose"},
        ListCase{"seam_welding_program.json", "Exit_0", "exitPointJoints"},
        ListCase{"spot_welding_program.json", "SpotPoint_0", "nodePose"},
        ListCase{"spot_welding_program.json", "SpotPoint_1", "nodeTcpOffset", false},
        ListCase{"spot_welding_program.json", "Transition_0", "nodeJoints"}),
    [](const ::testing::TestParamInfo<ListCase>& info) {
        return std::string(info.param.title) + "_" + info.param.key;
    });

// The intersection line's three waypoints go into its one line as six
// values each: a list of another length is refused, not cut or padded. Its
// joint angles and tool offsets no script line reads.
TEST(StoredIntersectionLine, WaypointListsNotOfSixNumbersMakeItUndefined)
{
    SpotHost host;
    const auto made = host.host.programModel()->getProgramNodeFactory()->createUserProgramNode(
        serviceTypeName<IntersectionLineProgramNodeService>());
    host.host.programModel()->getRootTreeNode()->addChild(made);
    const auto model = std::dynamic_pointer_cast<HostProgramNode>(made)->dataModel();
    const auto line = made->getProgramNodeContribution();
    EXPECT_TRUE(line->isDefined()) << "untaught waypoints are six zeros";
    for (const auto& [key, scriptReadsIt] : std::vector<std::pair<const char*, bool>>{{"waypoint1Pose", true},
             {"waypoint3Pose", true}, {"waypoint2Joints", false}, {"waypoint3TcpOffset", false}}) {
        SCOPED_TRACE(key);
        model->set(key, std::vector<double>{0.4, 0.1, 0.3});
        EXPECT_EQ(line->isDefined(), !scriptReadsIt);
        model->set(key, std::vector<double>{0.4, 0.1, 0.3, 3.1, 0, std::nan("")});
        EXPECT_EQ(line->isDefined(), !scriptReadsIt);
        model->set(key, std::vector<double>{0.4, 0.1, 0.3, 3.1, 0, 0});
        EXPECT_TRUE(line->isDefined());
    }
}
