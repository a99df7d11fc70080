// Typed data-model attributes: every read goes to the data model, the default
// is never written, and a short is kept as the low 16 bits of the stored int.

#include <cmath>
#include <type_traits>
#include <variant>

#include <gtest/gtest.h>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/stored_tcp.h>

#include "foundation/attribute.h"
#include "foundation/setting_kind.h"

namespace {

using namespace tesk::velk_scope;

// These tests put typed attributes on an in-memory data model and compare the typed read with what
// the model holds under the key. Most write through one side and read through the other: an
// assignment is checked with model->get, and a set, restore or remove on the model is checked by
// converting the attribute. The last groups store values of other kinds, then ask readStored
// whether the kind differed and SettingKind::unreadable how it words a refusal. The fixture
// carries one shared model, which each attribute receives along with its key and default.
class AttributeTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so keys set in one test cannot reach
    // the next, and tests may reuse a key name.
    std::shared_ptr<MemoryDataModel> model = std::make_shared<MemoryDataModel>();
};

TEST_F(AttributeTest, ReadsDefaultUntilAssignedAndNeverStoresIt)
{
    Attribute<double> speed("weldSpeed", 0.25, model);
    EXPECT_DOUBLE_EQ(speed, 0.25);
    EXPECT_FALSE(model->isSet("weldSpeed"));
    // A second default on the same key shows that the read above stored nothing: had 0.25 been
    // written, this attribute would read 0.25 and not 0.75.
    Attribute<double> sameKeyOtherDefault("weldSpeed", 0.75, model);
    EXPECT_DOUBLE_EQ(sameKeyOtherDefault, 0.75);

    speed = 0.5;
    // The fallback 0.0 differs from the assigned 0.5, so a write that never reached the model
    // would fail here.
    EXPECT_DOUBLE_EQ(model->get("weldSpeed", 0.0), 0.5);
    EXPECT_DOUBLE_EQ(speed, 0.5);
    EXPECT_DOUBLE_EQ(sameKeyOtherDefault, 0.5);
    Attribute<double> otherKey("weldAcc", 1.2, model);
    EXPECT_DOUBLE_EQ(otherKey, 1.2);
}

TEST_F(AttributeTest, ReadsWhatTheDataModelHoldsNowNotACopy)
{
    Attribute<std::string> name("nodeName", "Linear_0", model);
    model->set("nodeName", "Renamed");
    EXPECT_EQ(static_cast<std::string>(name), "Renamed");
    // With the key gone the attribute must fall back to its own default, not to the last value it
    // read.
    model->remove("nodeName");
    EXPECT_EQ(static_cast<std::string>(name), "Linear_0");
}

TEST_F(AttributeTest, CopiesShareTheDataModel)
{
    Attribute<std::vector<double>> pose("pose", std::vector<double>(6, 0.0), model);
    Attribute<std::vector<double>> copy = pose;
    // Assigning a plain vector to the copy writes it under the shared key, so the original
    // attribute sees it as well.
    copy = std::vector<double>{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(static_cast<std::vector<double>>(pose), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST_F(AttributeTest, ShortIsStoredAsIntAndReadBackAsItsLow16Bits)
{
    Attribute<short> number("nodeGussNumberName", 0, model);
    number = static_cast<short>(-3);
    // The fallback 99 is an int and differs from -3, so a missing value would show up as 99.
    EXPECT_EQ(model->get("nodeGussNumberName", 99), -3) << "stored as an int";
    EXPECT_EQ(static_cast<short>(number), -3);

    // Each stored int is reduced modulo 65536 into the signed 16-bit range: 65541 - 65536 = 5,
    // 70000 - 65536 = 4464, while 32768 and 65535 have the top bit set and become -32768 and -1.
    // The low 16 bits of -65536 are all zero.
    const std::vector<std::pair<int, short>> truncation
        = {{65541, static_cast<short>(5)}, {70000, static_cast<short>(4464)}, {32768, static_cast<short>(-32768)},
            {65535, static_cast<short>(-1)}, {-65536, 0}};
    for (const auto& [stored, expected] : truncation) {
        SCOPED_TRACE(stored);
        model->set("nodeGussNumberName", stored);
        EXPECT_EQ(static_cast<short>(number), expected);
    }

    Attribute<short> unset("other", static_cast<short>(-7), model);
    EXPECT_EQ(static_cast<short>(unset), -7);
    EXPECT_FALSE(model->isSet("other"));
}

// One rule for every setting: a value stored as another kind that is
// exactly a value of the setting's kind is read as it; anything else reads
// the default, with a warning. Before, 2.0 under a whole-number key and 90
// under a number key read their defaults (0), and so did "180" and "false".
TEST_F(AttributeTest, AValueThatIsExactlyAValueOfTheKindIsReadAsIt)
{
    struct Case
    {
        const char* what;
        MemoryDataModel::Value stored;
        // The alternative held here does two jobs: its type picks the attribute type under test,
        // and its value is the expected read. Rows that are refused hold the empty or zero value
        // of that type, which is also the default given to the attribute.
        std::variant<bool, int, short, double, std::string, std::vector<int>, std::vector<double>, std::vector<bool>>
            read;
        // Needed because some accepted rows read the same value as the default: 0 as a switch
        // gives false, just as the refused "yes" does, and this flag tells them apart.
        bool otherKind; // the default is read
    };
    using Texts = std::vector<std::string>;
    // The rows around 2147483647 mark the edge of int: 2147483647.0 is the largest value accepted,
    // and 2147483648, one more, is refused both as a number and as text. In a list, one bad
    // element such as 1.5 refuses the whole list.
    const Case cases[] = {
        {"2.0 as a whole number", 2.0, 2, false},
        {"-7.0 as a short", -7.0, short(-7), false},
        {"90 as a number", 90, 90.0, false},
        {"whole numbers with points as a list of them", std::vector<double>{1.0, 2147483647.0},
            std::vector<int>{1, 2147483647}, false},
        {"whole numbers as a list of numbers", std::vector<int>{1, -2}, std::vector<double>{1, -2}, false},
        {"a text of a whole number as it", std::string("180"), 180, false},
        {"a text of a whole number with a point as it", std::string("-3.0"), -3, false},
        {"a text of a number as it", std::string("0.25"), 0.25, false},
        {"a text of a number with an exponent as it", std::string("1e-3"), 0.001, false},
        {"a text of a node number as a short", std::string("1"), short(1), false},
        {"texts of numbers as a list of them", Texts{"0.1", "-2"}, std::vector<double>{0.1, -2}, false},
        {"\"false\" as a switch", std::string("false"), false, false},
        {"\"true\" as a switch", std::string("true"), true, false},
        {"0 as a switch", 0, false, false},
        {"1.0 as a switch", 1.0, true, false},
        {"\"1\" as a switch", std::string("1"), true, false},
        {"0 and 1 as a list of switches", std::vector<int>{0, 1}, std::vector<bool>{false, true}, false},
        {"2.5 is no whole number", 2.5, 0, true},
        {"2147483648.0 is no whole number an int holds", 2147483648.0, 0, true},
        {"a text of 2147483648 is none either", std::string("2147483648"), 0, true},
        {"a fraction in a list", std::vector<double>{1.0, 1.5}, std::vector<int>{}, true},
        {"a text of a fraction is no whole number", std::string("1.5"), 0, true},
        {"a text that spells no number", std::string("90 A"), 0.0, true},
        {"an empty text", std::string(), 0.0, true},
        {"a blank before the number", std::string(" 1"), 0, true},
        {"a decimal comma", std::string("2,5"), 0.0, true},
        {"a text of no finite number", std::string("inf"), 0.0, true},
        {"a text that is no number in a list", Texts{"1", "x"}, std::vector<double>{}, true},
        {"a true/false value is no number", true, 0.0, true},
        {"2 is no switch", 2, false, true},
        {"\"yes\" is no switch", std::string("yes"), false, true},
        {"a number is no text", 5, std::string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->restore("key", c.stored);
        // The visitor is instantiated once for each alternative, so T is the exact type of the
        // expected value and the attribute is built with T() as its default.
        std::visit(
            [&](const auto& expected) {
                using T = std::decay_t<decltype(expected)>;
                Attribute<T> setting("key", T(), model);
                EXPECT_EQ(static_cast<T>(setting), expected);
                using Read = std::conditional_t<std::is_same_v<T, short>, int, T>;
                // A short is stored as an int, so the model is asked for an int in its place; the
                // other types are asked for as they are.
                EXPECT_EQ(readStored<Read>(*model, "key").ofOtherKind(), c.otherKind);
            },
            c.read);
    }
}

// What a key that cannot be read holds is said as what it is not, so that
// a refusal tells what to change.
TEST_F(AttributeTest, AValueThatCannotBeReadIsToldAsWhatItHolds)
{
    using Kind = SettingKind::Kind;
    struct Case
    {
        MemoryDataModel::Value stored;
        Kind kind;
        std::string told; // empty: it is read
    };
    // A whole number outside the int range is told its limit, not that it is no whole number. Long
    // text is cut: of 60 characters the first 40 are quoted, followed by three dots.
    const Case cases[] = {
        {std::string("1"), Kind::WholeNumber, ""},
        {1.5, Kind::WholeNumber, "the number 1.5, not a whole number"},
        {std::string("abc"), Kind::Number, "the text \"abc\", not a number"},
        {2147483648.0, Kind::WholeNumber,
            "the whole number 2147483648, too large for this key, which is at most 2147483647"},
        {std::string("-2147483649"), Kind::WholeNumber,
            "the text \"-2147483649\", too small for this key, which is at least -2147483648"},
        {2, Kind::Switch, "the whole number 2, not a true/false value"},
        {true, Kind::Number, "the true/false value true, not a number"},
        {std::string(60, 'x'), Kind::Number, "the text \"" + std::string(40, 'x') + "...\", not a number"},
        {std::vector<double>{1.5}, Kind::WholeNumbers, "a list of numbers, not a list of whole numbers"},
        // Equal to nothing, a number that is not a number is held all the
        // same: where it is wrong is the node's own judgement.
        {std::vector<double>{0.1, std::nan("")}, Kind::Numbers, ""},
        {std::nan(""), Kind::Number, ""},
    };
    for (const Case& c : cases) {
        model->restore("key", c.stored);
        EXPECT_EQ(SettingKind::unreadable(*model, "key", c.kind), c.told);
    }
    // Clears what the last row left, so that an absent key is tested and not a stored one.
    model->remove("key");
    EXPECT_EQ(SettingKind::unreadable(*model, "key", Kind::Number), "") << "a key that holds nothing reads its default";
}

TEST_F(AttributeTest, HandleAttributesStoreTheHandle)
{
    auto tcp = std::make_shared<StoredTcp>("Torch", std::vector<double>(6, 0.0));
    Attribute<std::shared_ptr<TCP>> selected("selectClientTcp", nullptr, model);
    EXPECT_EQ(static_cast<std::shared_ptr<TCP>>(selected), nullptr);
    selected = tcp;
    // Comparing shared pointers compares addresses, so this demands the very object that was
    // assigned, not an equal one.
    EXPECT_EQ(static_cast<std::shared_ptr<TCP>>(selected), tcp);
}

} // namespace
