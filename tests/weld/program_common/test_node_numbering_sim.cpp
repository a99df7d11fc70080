// Node numbers read from titles: one rule, whichever parent counts them (the
// weld root its safe points, the weld pattern its approaches, the weld start
// its segments and its bind points), so a renamed node never makes two
// parents disagree or hands a new node a number its script cannot carry.

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "program_common/node_numbering.h"
#include "weld_start/weld_start_host.h"

using namespace weldstart_test;

namespace {

struct TitleCase
{
    const char* tail; // what follows "Kind_"
    std::optional<short> number;
};

// Numbers past 16 bits are taken as the stored key takes them; a number
// below 0, written so or after that, is none.
const TitleCase kTitles[] = {
    {"3", 3},
    {"12b", 12},
    {"32767", 32767},
    {"32768", std::nullopt},
    {"70000", 4464},
    {"65536", 0},
    {"-1", std::nullopt},
    {"-3", std::nullopt},
    {"-65536", std::nullopt},
    {"renamed", std::nullopt},
    {"", std::nullopt},
    {"99999999999", std::nullopt},
};

QList<short> expectedList(const TitleCase& c)
{
    return c.number ? QList<short>{*c.number} : QList<short>{};
}

QList<short> sorted(QList<short> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

struct Numbering : WeldStartHost
{
    Numbering() { buildPattern(); }

    // Every child of `parent` whose title names `kind` gets the title kind_tail.
    static void retitleAll(const std::shared_ptr<TreeNode>& parent, const std::string& kind, const std::string& tail)
    {
        for (const auto& child : parent->getChildren()) {
            auto standIn = contributionOf<StandInNode>(child);
            if (standIn && standIn->getTitle().find(kind) != std::string::npos)
                standIn->setTitle(kind + "_" + tail);
        }
    }

    // A bind point in a folder the weld start knows, renamed by the user.
    void addBindPoint(const std::string& title)
    {
        auto folder = factory()->createFolderNode();
        auto folderTree = weldStartTree->addChild(folder);
        weldStart->insertFolderChildren(folder);
        contributionOf<BindProgramNodeContribution>(add(folderTree, serviceTypeName<BindProgramNodeService>()))
            ->identity()
            .rename(title);
    }
};

} // namespace

TEST(NodeNumbering, ATitleCarriesOneNumberForEveryParent)
{
    for (const TitleCase& c : kTitles) {
        SCOPED_TRACE(std::string("tail '") + c.tail + "'");
        EXPECT_EQ(NodeNumbering::numberInTitle(std::string("Approach_") + c.tail), c.number);

        Numbering f;
        const QList<short> expected = expectedList(c);

        // The root: the safe point it made.
        Numbering::retitleAll(f.rootTree, "SafePoint", c.tail);
        EXPECT_EQ(sorted(f.root->getCurrentAllNumberNameByBasicName("SafePoint")), expected);
        EXPECT_EQ(sorted(f.root->getCurrentWeldChildrenNameInformation().values("SafePoint")), expected);

        // The pattern: its approach, by both of its ways of counting.
        Numbering::retitleAll(f.patternTree, "Approach", c.tail);
        EXPECT_EQ(sorted(f.pattern->getCurrentAllNumberNameByBasicName("Approach")), expected);
        EXPECT_EQ(sorted(f.pattern->getCurrentPatternChildrenNmaeInformation().values("Approach")), expected);
        EXPECT_EQ(NodeNumbering::numbersOf(f.patternTree->getChildren(), "Approach"), expected);

        // The weld start: a segment and a bind point.
        auto linear = f.add(f.weldStartTree, serviceTypeName<LinearProgramNodeService>());
        WeldStartHost::contributionOf<LinearProgramNodeContribution>(linear)->identity().rename(
            std::string("Linear_") + c.tail);
        EXPECT_EQ(sorted(f.weldStart->getCurrentAllNumberNameByBasicName("Linear")), expected);
        f.addBindPoint(std::string("BindPoint_") + c.tail);
        EXPECT_EQ(f.weldStart->getAllBindGuessName(), expected);
    }
}

// A title with a minus sign once gave the next node of its kind a negative
// number: "Linear_-2", whose script variables cannot be named and whose saved
// program the host refuses to load.
TEST(NodeNumbering, ANodeAddedBesideANegativeTitleTakesNoNegativeNumber)
{
    Numbering f;
    auto renamed = f.add(f.weldStartTree, serviceTypeName<LinearProgramNodeService>());
    WeldStartHost::contributionOf<LinearProgramNodeContribution>(renamed)->identity().rename("Linear_-3");
    f.weldStart->addLinear();
    const auto children = f.weldStartTree->getChildren();
    auto added = WeldStartHost::contributionOf<LinearProgramNodeContribution>(children.back());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->getTitle(), "Linear_0");
    EXPECT_GE(added->identity().number(), 0);
}
