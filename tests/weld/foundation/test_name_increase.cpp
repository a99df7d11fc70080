// Node numbering and naming, script-safe names and pose text.

#include <gtest/gtest.h>
#include <velk_scope/program_node.h>

#include "foundation/common_function.h"
#include "foundation/name_increase.h"

namespace {

using namespace tesk::velk_scope;

// Checks the NameIncrease and CommonFunction helpers against tables of input and expected result.
// The number reader takes a program node, so TitledContribution and TitledNode wrap a bare title
// in a minimal node, and nodeTitled joins the two. The tests that number, build or escape names
// pass plain lists and texts instead. Where a loop opens a SCOPED_TRACE, a failure names its row.
class TitledContribution : public ProgramNodeContribution
{
public:
    explicit TitledContribution(std::string title)
        : m_title(std::move(title))
    { }
    void openView() override { }
    void closeView() override { }
    std::string getTitle() override { return m_title; }
    bool isDefined() override { return true; }
    void generateScript(std::shared_ptr<ScriptWriter>) override { }

private:
    std::string m_title;
};

class TitledNode : public ProgramNode
{
public:
    explicit TitledNode(std::shared_ptr<ProgramNodeContribution> contribution)
        : m_contribution(std::move(contribution))
    { }
    std::shared_ptr<ProgramNodeContribution> getProgramNodeContribution() const override { return m_contribution; }
    std::string getTypeName() const override { return "10TitledNode"; }

private:
    std::shared_ptr<ProgramNodeContribution> m_contribution;
};

std::shared_ptr<ProgramNode> nodeTitled(const std::string& title)
{
    return std::make_shared<TitledNode>(std::make_shared<TitledContribution>(title));
}

TEST(NameIncreaseTest, NumberIsReadAfterTheLastUnderscore)
{
    // The number is read from the front of the text after the last underscore, much as std::stoi
    // reads: a leading blank or sign is accepted and letters after the digits are dropped, so
    // Linear_12b gives 12. A title without an underscore is read whole, hence 7.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Approach_3", 3},
        {"Weld_pattern_2", 2},
        {"Linear_12", 12},
        {"Linear_12b", 12},
        {"Linear_-3", -3},
        {"7", 7},
        {"Linear_ 4", 4},
        {"Linear_+5", 5},
    };
    for (const auto& [title, number] : cases) {
        SCOPED_TRACE(title);
        EXPECT_EQ(NameIncrease::getNodeNumberName(nodeTitled(title)), number);
    }
}

TEST(NameIncreaseTest, TitleWithoutNumberAnswersMinusOneInsteadOfThrowing)
{
    // No digits at all, a letter before them, or a value beyond a 32-bit int such as 99999999999:
    // each must end in -1 with no exception reaching the caller.
    for (const std::string title :
        {"Linear", "Linear_", "Linear_x1", "", "My weld", "Linear_99999999999", "Linear_-"}) {
        SCOPED_TRACE(title);
        EXPECT_EQ(NameIncrease::getNodeNumberName(nodeTitled(title)), -1);
    }
    // A null node and a node whose contribution is null have no title to ask for, so both must be
    // caught before getTitle is called.
    EXPECT_EQ(NameIncrease::getNodeNumberName(nullptr), -1);
    EXPECT_EQ(NameIncrease::getNodeNumberName(std::make_shared<TitledNode>(nullptr)), -1);
    // -1 never collides: a list holding it still numbers from 0.
    EXPECT_EQ(NameIncrease::getNewGussnumberName({-1}), 0);
}

TEST(NameIncreaseTest, NewNumberFollowsTheLargestOrRestartsAtZero)
{
    // Distinct numbers running from 1 to n, in any order, restart at 0: {1, 2} and {2, 1} both
    // give 0. Other lists get their largest plus one while that fits a short, even with a gap
    // below, so {0, 2} gives 3. Duplicates do not count as such a run: {1, 1} gives 2.
    const std::vector<std::pair<QList<short>, short>> cases = {
        {{}, 0},
        {{0}, 1},
        {{0, 1, 2}, 3},
        {{1, 2}, 0},
        {{2, 1}, 0},
        {{0, 2}, 3},
        {{1, 3}, 4},
        {{2, 2}, 3},
        {{5}, 6},
        {{1, 1}, 2},
        {{-1, 4}, 5},
        // No wrap past the largest number a name carries: the lowest free one.
        {{32767}, 0},
        {{0, 32767}, 1},
        {{0, 1, 32767}, 2},
    };
    for (const auto& [inUse, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<short>(inUse.begin(), inUse.end())));
        EXPECT_EQ(NameIncrease::getNewGussnumberName(inUse), expected);
        EXPECT_FALSE(inUse.contains(expected));
    }
}

TEST(NameIncreaseTest, LowestGapCountsFromOne)
{
    // The results fit a walk of the sorted list against 1, 2, 3 and so on, answering the first
    // place that differs or 0 when none does: {1, 2, 4} differs at the third place, hence 3.
    const std::vector<std::pair<QList<short>, short>> cases
        = {{{}, 0}, {{3, 1, 2}, 0}, {{1, 2, 4}, 3}, {{2, 3}, 1}, {{0, 1}, 1}};
    for (const auto& [inUse, expected] : cases)
        EXPECT_EQ(NameIncrease::getLostMinNumber(inUse), expected);
}

TEST(NameIncreaseTest, CreateNameTakesTheLowestFreeNumberOfTheBase)
{
    struct Case
    {
        QStringList names;
        QString base;
        QString expected;
    };
    // Counting starts at 0 and fills gaps, so 0, 1 and 3 in use give 2. Only a name that starts
    // with the base, in the same case, and goes on with a number takes that number: MyPayload_0,
    // Payload_ and payload_0 all leave 0 free.
    const std::vector<Case> cases = {
        {{}, "Payload_", "Payload_0"},
        {{"Payload_0", "Payload_1", "Payload_3"}, "Payload_", "Payload_2"},
        {{"Payload_1"}, "Payload_", "Payload_0"},
        {{"Payload_0", "Payload_0"}, "Payload_", "Payload_1"},
        {{"MyPayload_0", "Payload_", "payload_0"}, "Payload_", "Payload_0"},
        {{"12"}, "", "0"},
        {{"Weld_pattern_0", "Weld_pattern_1"}, "Weld_pattern_", "Weld_pattern_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.join(',').toStdString());
        EXPECT_EQ(NameIncrease::createName(c.names, c.base), c.expected);
    }
}

TEST(NameIncreaseTest, ChineseAndKoreanBecomeHexCodesExactly)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QString::fromUtf8("weld_\u710a\u63a5_1"), "weld_u710au63a5_1"},
        {QString::fromUtf8("\u4e2d\u6587_0_p"), "u4e2du6587_0_p"},
        {QString(QChar(0xD55C)), "ud55c"},
        {QString(QChar(0xAC00)), "uac00"},
        {QString(QChar(0xD7AF)), "ud7af"},
        {QString(QChar(0x4E00)), "u4e00"},
        {QString(QChar(0x9FA5)), "u9fa5"},
        {"Linear_0_p", "Linear_0_p"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(NameIncrease::chineseToUnicode(text), expected);
    }
    // The bytes e7 84 8a are the UTF-8 form of U+710A, so this must match the QString result.
    EXPECT_EQ(NameIncrease::chineseToUnicode("weld_\xe7\x84\x8a_1"), "weld_u710a_1") << "UTF-8 form";
    EXPECT_EQ(NameIncrease::chineseToUnicode(static_cast<const char*>(nullptr)), "");
}

TEST(NameIncreaseTest, NoNameCanCarryScriptTextIntoTheScript)
{
    const std::vector<QString> hostile = {
        "a = 1\nabort()", "x) moveLine({0,0,0,0,0,0}", "P--comment", "Safe Point", QString::fromUtf8("caf\u00e9"),
        QString(QChar(0xD7B0)) + QChar(0x9FA6),
        QString::fromUtf8("\xf0\x9f\x94\xa5"), // outside the BMP: a surrogate pair
    };
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        const QString safe = NameIncrease::chineseToUnicode(name);
        for (const QChar ch : safe)
            EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')
                << "unsafe character in " << safe.toStdString();
    }
    // The hex code is not padded: a space is 0x20 and becomes u20, not u0020.
    EXPECT_EQ(NameIncrease::chineseToUnicode("Safe Point"), "Safeu20Point");
    EXPECT_EQ(NameIncrease::chineseToUnicode(QString(QChar(0xD7B0))), "ud7b0");
}

TEST(CommonFunctionTest, PoseIsABraceListWithFifteenSignificantDigits)
{
    // Fifteen digits hide the binary error of 0.1, which seventeen would show, and cut pi after
    // ...979. Small values switch to an exponent of at least two digits, as in 1e-06.
    EXPECT_EQ(CommonFunction::waypointPoseToQString({0.1, -0.2, 0.3, 0, 1.5, 2.25}), "{0.1,-0.2,0.3,0,1.5,2.25}");
    EXPECT_EQ(CommonFunction::waypointPoseToQString({0.000001, 0, 0, 0, 0, 3.14159265358979323}),
        "{1e-06,0,0,0,0,3.14159265358979}");
    EXPECT_EQ(CommonFunction::waypointPoseToQString({1, 2, 3, 4, 5}), "this is not a waypoint!");
    EXPECT_EQ(CommonFunction::waypointPoseToQString({}), "this is not a waypoint!");
}

} // namespace
