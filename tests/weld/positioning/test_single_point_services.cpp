// The services of the safe, approach and exit points: what they tell the
// host about their node type, the screen they hand out without owning it,
// and nodes made without a screen of their own.

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/fixed_creation_context.h>
#include <velk_scope/program_contribution_configuration.h>

#include "positioning_host.h"

namespace positioning_test {
namespace {

struct ServiceCase
{
    const char* typeName;
    std::function<std::shared_ptr<ProgramNodeService>()> make;
    const char* id;
    const char* title;
    bool restrictsChildren;
};

const ServiceCase kServices[] = {
    {"26ApproachProgramNodeService", [] { return std::make_shared<ApproachProgramNodeService>(); }, "ApproachNode",
        "Approach", true},
    {"22ExitProgramNodeService", [] { return std::make_shared<ExitProgramNodeService>(); }, "ExitNode", "Exit", false},
    {"25InitialProgramNodeService", [] { return std::make_shared<InitialProgramNodeService>(); }, "InitialNode",
        "Initial", false},
};

TEST(SinglePointServices, DescribeTheirNodeTypes)
{
    for (const ServiceCase& c : kServices) {
        SCOPED_TRACE(c.typeName);
        const auto service = c.make();
        EXPECT_EQ(service->getId(), c.id);
        EXPECT_EQ(service->getTitle(), c.title);
        EXPECT_EQ(service->getIcon(), "img:node-comment.png");
        auto configuration = std::make_shared<ProgramContributionConfiguration>();
        service->configureContribution(configuration);
        EXPECT_FALSE(configuration->isUserInsertable());
        EXPECT_EQ(configuration->isChildrenRestricted(), c.restrictsChildren);
    }
    EXPECT_EQ(serviceTypeName<ApproachProgramNodeService>(), kServices[0].typeName);
    EXPECT_EQ(serviceTypeName<ExitProgramNodeService>(), kServices[1].typeName);
    EXPECT_EQ(serviceTypeName<InitialProgramNodeService>(), kServices[2].typeName);
}

// Spot points go below an approach point by the host's insert command,
// transition points only through the plug-in's own commands.
TEST(SinglePointServices, ApproachPointAcceptsSpotPointsButNoTransitions)
{
    auto configuration = std::make_shared<ProgramContributionConfiguration>();
    ApproachProgramNodeService().configureContribution(configuration);
    const auto ids = configuration->getChildrenAllowedOnly();
    ASSERT_EQ(ids.size(), 23u);
    EXPECT_EQ(ids.front(), "WaypointNode");
    EXPECT_EQ(ids.back(), "SpotPoint");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "Transition"), 0);
}

TEST(SinglePointServices, ScreenOutlivesThePointerHandedOut)
{
    PositioningHost fixture;
    for (const ServiceCase& c : kServices) {
        SCOPED_TRACE(c.typeName);
        auto view = c.make()->createView(fixture.host.viewApiProvider());
        QPointer<QWidget> widget(dynamic_cast<QWidget*>(view.get()));
        ASSERT_TRUE(widget);
        view.reset();
        EXPECT_TRUE(widget) << "the host's widget tree owns the screen";
        delete widget.data();
    }
}

// A node made with no screen (or another type's) works without one.
TEST(SinglePointServices, NodeWithoutItsScreenStillWorks)
{
    PositioningHost fixture;
    for (const ServiceCase& c : kServices) {
        SCOPED_TRACE(c.typeName);
        const auto node
            = c.make()->createNode(fixture.host.programApiProvider(), nullptr, std::make_shared<MemoryDataModel>(),
                std::make_shared<FixedProgramCreationContext>(ProgramCreationContext::NEW));
        ASSERT_TRUE(node);
        node->openView();
        EXPECT_FALSE(node->isDefined());
        EXPECT_NE(node->getTitle().find("_0"), std::string::npos);
    }
}

} // namespace
} // namespace positioning_test
