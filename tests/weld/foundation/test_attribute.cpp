// Typed data-model attributes: every read goes to the data model, the default
// is never written, and a short is kept as the low 16 bits of the stored int.

#include <type_traits>
#include <variant>

#include <gtest/gtest.h>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/stored_tcp.h>

#include "foundation/attribute.h"

namespace {

using namespace tesk::velk_scope;

class AttributeTest : public ::testing::Test
{
protected:
    std::shared_ptr<MemoryDataModel> model = std::make_shared<MemoryDataModel>();
};

TEST_F(AttributeTest, ReadsDefaultUntilAssignedAndNeverStoresIt)
{
    Attribute<double> speed("weldSpeed", 0.25, model);
    EXPECT_DOUBLE_EQ(speed, 0.25);
    EXPECT_FALSE(model->isSet("weldSpeed"));
    Attribute<double> sameKeyOtherDefault("weldSpeed", 0.75, model);
    EXPECT_DOUBLE_EQ(sameKeyOtherDefault, 0.75);

    speed = 0.5;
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
    model->remove("nodeName");
    EXPECT_EQ(static_cast<std::string>(name), "Linear_0");
}

TEST_F(AttributeTest, CopiesShareTheDataModel)
{
    Attribute<std::vector<double>> pose("pose", std::vector<double>(6, 0.0), model);
    Attribute<std::vector<double>> copy = pose;
    copy = std::vector<double>{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(static_cast<std::vector<double>>(pose), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST_F(AttributeTest, ShortIsStoredAsIntAndReadBackAsItsLow16Bits)
{
    Attribute<short> number("nodeGussNumberName", 0, model);
    number = static_cast<short>(-3);
    EXPECT_EQ(model->get("nodeGussNumberName", 99), -3) << "stored as an int";
    EXPECT_EQ(static_cast<short>(number), -3);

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

// One rule for every setting: a number stored as the other kind of number
// that is exactly a value of the setting's kind is read as it; anything
// else reads the default, with a warning. Before, 2.0 under a whole-number
// key and 90 under a number key read their defaults (0).
TEST_F(AttributeTest, ANumberThatIsExactlyAValueOfTheKindIsReadAsIt)
{
    struct Case
    {
        const char* what;
        MemoryDataModel::Value stored;
        std::variant<int, short, double, std::vector<int>, std::vector<double>> read;
        bool otherKind; // the default is read
    };
    const Case cases[] = {
        {"2.0 as a whole number", 2.0, 2, false},
        {"-7.0 as a short", -7.0, short(-7), false},
        {"90 as a number", 90, 90.0, false},
        {"whole numbers with points as a list of them", std::vector<double>{1.0, 2147483647.0},
            std::vector<int>{1, 2147483647}, false},
        {"whole numbers as a list of numbers", std::vector<int>{1, -2}, std::vector<double>{1, -2}, false},
        {"2.5 is no whole number", 2.5, 0, true},
        {"2147483648.0 is no whole number an int holds", 2147483648.0, 0, true},
        {"a fraction in a list", std::vector<double>{1.0, 1.5}, std::vector<int>{}, true},
        {"a text is no number", std::string("90"), 0.0, true},
        {"a true/false value is no number", true, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->restore("key", c.stored);
        std::visit(
            [&](const auto& expected) {
                using T = std::decay_t<decltype(expected)>;
                Attribute<T> setting("key", T(), model);
                EXPECT_EQ(static_cast<T>(setting), expected);
                using Read = std::conditional_t<std::is_same_v<T, short>, int, T>;
                EXPECT_EQ(readStored<Read>(*model, "key").ofOtherKind(), c.otherKind);
            },
            c.read);
    }
}

TEST_F(AttributeTest, HandleAttributesStoreTheHandle)
{
    auto tcp = std::make_shared<StoredTcp>("Torch", std::vector<double>(6, 0.0));
    Attribute<std::shared_ptr<TCP>> selected("selectClientTcp", nullptr, model);
    EXPECT_EQ(static_cast<std::shared_ptr<TCP>>(selected), nullptr);
    selected = tcp;
    EXPECT_EQ(static_cast<std::shared_ptr<TCP>>(selected), tcp);
}

} // namespace
