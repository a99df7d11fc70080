// What the seam's nodes work out from the whole seam is worked out once
// while the weld start writes its script (a thousand segments must not each
// rebuild the plan), and afresh at any other time (a plan kept past the
// script would show an edited seam as it was).

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "program_common/script_pass_memo.h"

namespace {

class ScriptPassMemoTest : public ::testing::Test
{
protected:
    std::shared_ptr<const std::string> plan()
    {
        return memo.remember<std::string>([this] {
            ++plansWorkedOut;
            return std::make_shared<const std::string>("plan " + std::to_string(plansWorkedOut));
        });
    }
    std::shared_ptr<const int> row()
    {
        return memo.remember<int>([this] {
            ++rowsRead;
            return std::make_shared<const int>(rowsRead);
        });
    }

    ScriptPassMemo memo;
    int plansWorkedOut = 0;
    int rowsRead = 0;
};

TEST_F(ScriptPassMemoTest, OutsideAScriptEveryAskWorksItOutAfresh)
{
    EXPECT_FALSE(memo.isOpen());
    EXPECT_EQ(*plan(), "plan 1");
    EXPECT_EQ(*plan(), "plan 2");
}

TEST_F(ScriptPassMemoTest, WhileTheScriptIsWrittenEachKindIsWorkedOutOnce)
{
    {
        const ScriptPassMemo::Pass pass(memo);
        for (int segment = 0; segment < 1000; ++segment) {
            EXPECT_EQ(*plan(), "plan 1");
            EXPECT_EQ(*row(), 1);
        }
    }
    EXPECT_EQ(plansWorkedOut, 1);
    EXPECT_EQ(rowsRead, 1);
    // The next script and any ask in between see the seam as it is then.
    EXPECT_EQ(*plan(), "plan 2");
    const ScriptPassMemo::Pass next(memo);
    EXPECT_EQ(*plan(), "plan 3");
    EXPECT_EQ(*plan(), "plan 3");
}

TEST_F(ScriptPassMemoTest, APassInsideAnotherKeepsTheOuterOneOpen)
{
    const ScriptPassMemo::Pass outer(memo);
    EXPECT_EQ(*plan(), "plan 1");
    {
        const ScriptPassMemo::Pass inner(memo);
        EXPECT_EQ(*plan(), "plan 1");
    }
    EXPECT_TRUE(memo.isOpen());
    EXPECT_EQ(*plan(), "plan 1");
}

// A segment's weave path is asked for twice in a row (to check the segment,
// then to write it) and may ask for the seam's plan while it is worked out.
TEST_F(ScriptPassMemoTest, AChildsOwnAnswerIsKeptForTheChildThatAskedLast)
{
    const ScriptPassMemo::Pass pass(memo);
    int worked = 0;
    const auto weaveOf = [&](const void* segment) {
        return *memo.rememberFor<int>(segment, [&] {
            plan();
            return std::make_shared<const int>(++worked);
        });
    };
    const int first = 0;
    const int second = 0;
    EXPECT_EQ(weaveOf(&first), 1);
    EXPECT_EQ(weaveOf(&first), 1);
    EXPECT_EQ(weaveOf(&second), 2);
    EXPECT_EQ(weaveOf(&second), 2);
    EXPECT_EQ(weaveOf(&first), 3) << "only the last child's answer is kept";
    EXPECT_EQ(plansWorkedOut, 1);
}

TEST_F(ScriptPassMemoTest, AnEmptyAnswerIsAskedForAgain)
{
    const ScriptPassMemo::Pass pass(memo);
    int asked = 0;
    const auto nothing = [&] {
        ++asked;
        return std::shared_ptr<const double>();
    };
    EXPECT_FALSE(memo.remember<double>(nothing));
    EXPECT_FALSE(memo.remember<double>(nothing));
    EXPECT_EQ(asked, 2);
}

} // namespace
