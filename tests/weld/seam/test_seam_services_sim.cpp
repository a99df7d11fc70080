// The four seam node types as the host sees them, and seam nodes placed
// where no weld start is: nothing crashes, nothing is written that cannot
// be computed.

#include <gtest/gtest.h>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/program_contribution_configuration.h>

#include "seam/intersection_line/intersection_line_program_node_contribution.h"
#include "seam_host.h"

using namespace seam_test;

namespace {

// Checks the four seam node services through one parameterized test, then places linear, circular
// and bind nodes directly under the program root, where no weld start exists. The first part needs
// only a service and an empty data model, without host or view. The second shows that such nodes
// accept a pose but write no script and add no siblings.
struct ServiceCase
{
    // Becomes the suffix of the test's name, so it has to be unique and made of letters and digits
    // only, as GoogleTest requires.
    const char* name;
    std::shared_ptr<ProgramNodeService> service;
    std::string id;
    std::string title;
};

class SeamServices : public ::testing::TestWithParam<ServiceCase>
{ };

} // namespace

TEST_P(SeamServices, IdentityInsertRulesAndANodeWithoutAView)
{
    const auto& service = GetParam().service;
    EXPECT_EQ(service->getId(), GetParam().id);
    EXPECT_EQ(service->getTitle(), GetParam().title);
    EXPECT_EQ(service->getIcon(), "img:node-comment.png");
    auto configuration = std::make_shared<ProgramContributionConfiguration>();
    service->configureContribution(configuration);
    // The host must not offer these nodes for direct insertion by the user.
    EXPECT_FALSE(configuration->isUserInsertable());
    // The data model is fresh and everything else is null, so createNode has to manage without a
    // view or a host.
    const auto node = service->createNode(nullptr, nullptr, std::make_shared<MemoryDataModel>(), nullptr);
    ASSERT_TRUE(node);
    node->openView(); // no view: nothing happens
    EXPECT_FALSE(node->getTitle().empty());
}

INSTANTIATE_TEST_SUITE_P(Types, SeamServices,
    ::testing::Values(ServiceCase{"Linear", std::make_shared<LinearProgramNodeService>(), "LinearNode", "Linear"},
        ServiceCase{"Circular", std::make_shared<CircularProgramNodeService>(), "CircularNode", "Circular"},
        ServiceCase{"Bind", std::make_shared<BindProgramNodeService>(), "BindNode", "Bind"},
        ServiceCase{"IntersectionLine", std::make_shared<IntersectionLineProgramNodeService>(), "IntersectionLine",
            "IntersectionLine"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeamOutsideAWeldStart, WritesOnlyWhatItCanComputeAndNeverCrashes)
{
    SeamHost fixture;
    auto linear = fixture.append<LinearProgramNodeService, LinearProgramNodeContribution>(fixture.programRoot());
    auto circular = fixture.append<CircularProgramNodeService, CircularProgramNodeContribution>(fixture.programRoot());
    auto bind = fixture.append<BindProgramNodeService, BindProgramNodeContribution>(fixture.programRoot());

    EXPECT_TRUE(SeamHost::scriptOf(*linear).empty());
    EXPECT_TRUE(SeamHost::scriptOf(*circular).empty());
    // No move without a weld program root above, no arc ended or struck
    // again without a weld start.
    EXPECT_TRUE(SeamHost::scriptOf(*bind).empty());

    linear->setPose({1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    // Being taught and being able to run are separate: the node is defined, yet its running pose
    // is empty because that needs a weld start above it.
    EXPECT_TRUE(linear->isDefined());
    EXPECT_TRUE(linear->getRunningPose().empty());
    bind->setPose({1, 2, 3, 4, 5, 6}, {0}, {0});
    EXPECT_TRUE(bind->getRunningJointAngle().empty());
    // The vectors hold one value instead of six. There is no result to check; the call only has to
    // return.
    circular->setPose(weld_common_datatype::welder_move::END_POINT, {1}, {2}, {3});

    // The count is taken before the three add commands, each of which must leave the tree as it is
    // here.
    const auto before = fixture.programRoot()->getChildren().size();
    linear->addNewLinear();
    circular->addNewBind();
    bind->addNewBind();
    EXPECT_EQ(fixture.programRoot()->getChildren().size(), before);
    // The list of names must still work without a weld start and contain the node itself.
    EXPECT_TRUE(linear->getExistLinearName().contains("Linear_0"));
}
