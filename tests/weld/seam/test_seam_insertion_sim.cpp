// Extending a seam from a segment or a bind point: where the new nodes go,
// how they are numbered, one undo step each, and what survives a reload.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "seam_host.h"

using namespace seam_test;

namespace {

// Flattens the direct children of a node into titles that can be compared. A child with a
// contribution gives its title; a folder has none, so it becomes its name with the titles inside,
// such as "Bind[BindPoint_0;BindPoint_1;]". A child that is neither is skipped, and nodes below a
// contribution are not visited.
std::vector<std::string> titlesUnder(const std::shared_ptr<TreeNode>& node)
{
    std::vector<std::string> titles;
    for (const auto& child : node->getChildren()) {
        const auto contribution = child->getProgramNode()->getProgramNodeContribution();
        if (contribution) {
            titles.push_back(contribution->getTitle());
        } else if (const auto folder = std::dynamic_pointer_cast<FolderNode>(child->getProgramNode())) {
            std::string text = folder->getFolderName() + "[";
            for (const auto& inner : titlesUnder(child))
                text += inner + ";";
            titles.push_back(text + "]");
        }
    }
    return titles;
}

} // namespace

TEST(SeamInsertion, SegmentsGoRightAfterTheOwnNodeNumberedPerKind)
{
    SeamHost fixture;
    auto first = fixture.addLinear();
    auto second = fixture.addLinear();
    // With 0 and 1 both taken, the segment added next has to become Linear_2, although it lands
    // between the two.
    second->identity().setNumber(1);
    auto circular = fixture.addCircular();
    first->addNewLinear();
    EXPECT_EQ(titlesUnder(fixture.weldStartTree),
        (std::vector<std::string>{"Linear_0", "Linear_2", "Linear_1", "Circular_0"}));
    EXPECT_EQ(fixture.undo()->undoActionName(), "add_new_linear");
    circular->addNewCircular();
    // Asked of a linear segment, yet numbered among the circular ones: 0 and 1 are in use further
    // down, so this one is Circular_2.
    first->addNewCircular();
    EXPECT_EQ(titlesUnder(fixture.weldStartTree),
        (std::vector<std::string>{"Linear_0", "Circular_2", "Linear_2", "Linear_1", "Circular_0", "Circular_1"}));
    // Three undo steps for the three addNew calls, newest first; the segments the fixture added
    // itself stay.
    fixture.undo()->undo();
    fixture.undo()->undo();
    fixture.undo()->undo();
    EXPECT_EQ(titlesUnder(fixture.weldStartTree), (std::vector<std::string>{"Linear_0", "Linear_1", "Circular_0"}));
}

TEST(SeamInsertion, ARenamedSegmentKeepsItsNumberTaken)
{
    SeamHost fixture;
    auto first = fixture.addLinear();
    // Only the title changes here. If numbers were judged by titles, 0 would look free and two
    // segments would write the same script variables.
    first->setNodeName("root pass");
    first->addNewLinear();
    // Linear_0's variables are still named by its number 0.
    EXPECT_EQ(titlesUnder(fixture.weldStartTree), (std::vector<std::string>{"root pass", "Linear_1"}));
}

TEST(SeamInsertion, BindPairsAndFurtherBindPointsOneStepEach)
{
    SeamHost fixture;
    auto first = fixture.addLinear();
    auto last = fixture.addCircular();
    first->addNewBind();
    EXPECT_EQ(titlesUnder(fixture.weldStartTree),
        (std::vector<std::string>{"Linear_0", "Bind[BindPoint_0;BindPoint_1;]", "Circular_0"}));
    // Bind numbers run on across folders: the first pair holds 0 and 1, so this one gets 2 and 3.
    last->addNewBind();
    EXPECT_EQ(titlesUnder(fixture.weldStartTree).back(), "Bind[BindPoint_2;BindPoint_3;]");

    const auto folder = fixture.weldStartTree->getChildren().at(1);
    auto bind0 = WeldRootHost::contributionAt<BindProgramNodeContribution>(folder->getChildren().at(0));
    // From a bind point, one point joins the same folder right behind it, with no new folder or
    // pair. It gets 4 because the other folder holds 2 and 3.
    bind0->addNewBind();
    EXPECT_EQ(titlesUnder(fixture.weldStartTree).at(1), "Bind[BindPoint_0;BindPoint_4;BindPoint_1;]");

    // The first undo takes back BindPoint_4, the second the whole last folder with both its
    // points.
    fixture.undo()->undo();
    fixture.undo()->undo();
    EXPECT_EQ(titlesUnder(fixture.weldStartTree),
        (std::vector<std::string>{"Linear_0", "Bind[BindPoint_0;BindPoint_1;]", "Circular_0"}));
}

TEST(SeamReload, NamesAndSettingsSurviveAndBindNumbersContinue)
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("seam.json").toStdString();
    {
        // The inner scope ends this host before another one loads the file, so what is checked
        // below comes from the file alone.
        SeamHost fixture;
        auto linear = fixture.addLinear();
        linear->setPose({0.1, 0.2, 0.3, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, {0, 0, 0.1, 0, 0, 0});
        linear->setBlendRadius(12.5);
        linear->setNodeName("焊缝一");
        linear->addNewBind();
        auto circular = fixture.addCircular();
        circular->identity().setNumber(2);
        circular->setNodeName("arc");
        const auto folder = fixture.weldStartTree->getChildren().at(1);
        WeldRootHost::contributionAt<BindProgramNodeContribution>(folder->getChildren().at(1))->setShowName("up");
        fixture.host.saveProgram(path);
    }
    SeamHost fixture;
    fixture.host.loadProgram(path);
    std::shared_ptr<TreeNode> weldStart;
    // A std::function because the lambda calls itself. The search starts at the program root since
    // the weld start wanted is the loaded one.
    std::function<void(const std::shared_ptr<TreeNode>&)> find = [&](const std::shared_ptr<TreeNode>& node) {
        if (WeldRootHost::contributionAt<WeldStartProgramNodeContribution>(node))
            weldStart = node;
        for (const auto& child : node->getChildren())
            find(child);
    };
    find(fixture.programRoot());
    ASSERT_TRUE(weldStart);
    EXPECT_EQ(titlesUnder(weldStart), (std::vector<std::string>{"焊缝一", "Bind[BindPoint_0;up;]", "arc"}));
    auto linear = WeldRootHost::contributionAt<LinearProgramNodeContribution>(weldStart->getChildren().at(0));
    EXPECT_TRUE(linear->isDefined());
    EXPECT_DOUBLE_EQ(linear->blendRadius, 12.5);
    EXPECT_EQ(std::vector<double>(linear->endJoints), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // Script variables come from basic name and number, never from the title.
    const Lines lines = SeamHost::scriptOf(*linear);
    // The renamed segment still writes Linear_0, and the 0.1 offset given to setPose is not added
    // into the point: z stays 0.3.
    EXPECT_EQ(lines.at(0), "Linear_0_end_p = {0.1,0.2,0.3,0,0,0}");

    // The loaded points hold 0 and 1, the latter shown as "up", so the new pair continues at 2.
    // Its folder goes right after the segment, ahead of the loaded one.
    linear->addNewBind();
    EXPECT_EQ(titlesUnder(weldStart).at(1), "Bind[BindPoint_2;BindPoint_3;]");
}
