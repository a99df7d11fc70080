// The reference data model: typed values, defaults that are never stored,
// and the JSON form that keeps each value's type.

#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/stored_feature.h>
#include <velk_scope/stored_tcp.h>

namespace velk_scope_test {
namespace {

using namespace tesk::velk_scope;
using json = nlohmann::json;

// Each test starts with an empty model and two handles. Their names, "Torch" and "Plane_1", are
// what the JSON form keeps and what the resolvers are later asked for.
class MemoryDataModelTest : public ::testing::Test
{
protected:
    std::shared_ptr<MemoryDataModel> model = std::make_shared<MemoryDataModel>();
    std::shared_ptr<TCP> tcp = std::make_shared<StoredTcp>("Torch", std::vector<double>{0, 0, 0.2, 0, 0, 0});
    std::shared_ptr<Feature> plane = std::make_shared<StoredFeature>("Plane_1", std::vector<double>(6, 0.1));

    // Stores one value for each type under its own key. "i" and "d" both hold seven, so only the
    // stored type can tell them apart after a read or a reload.
    void fillOneOfEachType()
    {
        model->set("b", true);
        model->set("i", 7);
        model->set("d", 7.0);
        model->set("s", "text");
        model->set("dl", std::vector<double>{0.5, -1});
        model->set("bl", std::vector<bool>{true, false});
        model->set("il", std::vector<int>{1, -2});
        model->set("sl", std::vector<std::string>{"a", "b"});
        model->set("tcp", tcp);
        model->set("feature", plane);
    }
};

TEST_F(MemoryDataModelTest, DefaultIsAnsweredButNeverStored)
{
    EXPECT_EQ(model->get("k", 42), 42);
    EXPECT_EQ(model->get("k", std::string("x")), "x");
    // The two reads above used the same key with different types, and neither may leave an entry
    // behind.
    EXPECT_FALSE(model->isSet("k"));
    EXPECT_TRUE(model->getKeys().empty());
}

// The first half reads each key with a default of its own type and gets the value; the second half
// asks with another type and must get the default back unchanged.
TEST_F(MemoryDataModelTest, EachTypeReadsBackOnlyUnderItsOwnType)
{
    fillOneOfEachType();
    EXPECT_TRUE(model->get("b", false));
    EXPECT_EQ(model->get("i", 0), 7);
    EXPECT_DOUBLE_EQ(model->get("d", 0.0), 7.0);
    EXPECT_EQ(model->get("s", ""), "text");
    EXPECT_EQ(model->get("dl", std::vector<double>{}), (std::vector<double>{0.5, -1}));
    EXPECT_EQ(model->get("bl", std::vector<bool>{}), (std::vector<bool>{true, false}));
    EXPECT_EQ(model->get("il", std::vector<int>{}), (std::vector<int>{1, -2}));
    EXPECT_EQ(model->get("sl", std::vector<std::string>{}), (std::vector<std::string>{"a", "b"}));
    // Shared pointers compare by address, so this asks for the very object that was stored, not
    // for an equal copy.
    EXPECT_EQ(model->get("tcp", std::shared_ptr<TCP>()), tcp);
    EXPECT_EQ(model->get("feature", std::shared_ptr<Feature>()), plane);

    // Another type than the one held answers the default.
    EXPECT_EQ(model->get("d", -1), -1);
    // Numbers are not converted either: "i" holds 7, yet a double default of -1.0 comes back as
    // -1.0, not as 7.0.
    EXPECT_DOUBLE_EQ(model->get("i", -1.0), -1.0);
    EXPECT_FALSE(model->get("s", false));
    EXPECT_EQ(model->get("b", std::string("none")), "none");
    EXPECT_EQ(model->get("tcp", std::shared_ptr<Feature>()), nullptr);
}

// C++ prefers the built-in conversion from a character pointer to bool over the one to
// std::string. Unless literals are handled on their own, set("name", "Linear_0") would store true
// and lose the text.
TEST_F(MemoryDataModelTest, TextLiteralIsStoredAsTextNotAsBool)
{
    model->set("name", "Linear_0");
    EXPECT_EQ(model->get("name", ""), "Linear_0");
    EXPECT_TRUE(model->get("name", true)); // not a bool: the default
    // Both defaults are needed: a wrongly stored true would pass the line above and show only
    // here.
    EXPECT_FALSE(model->get("name", false));
}

TEST_F(MemoryDataModelTest, JsonRoundTripKeepsValuesAndTypes)
{
    fillOneOfEachType();
    // Goes through text as a saved file would, so a type that lived only in the in-memory json
    // object would be lost here.
    const json saved = json::parse(model->toJson().dump());

    auto loaded = std::make_shared<MemoryDataModel>();
    MemoryDataModel::HandleResolvers resolvers;
    // The resolvers turn a stored name back into a live handle. They return the fixture's own
    // objects, which lets the last check compare by address.
    resolvers.tcp = [this](const std::string& name) { return name == "Torch" ? tcp : nullptr; };
    resolvers.feature = [this](const std::string& name) { return name == "Plane_1" ? plane : nullptr; };
    loaded->loadJson(saved, resolvers);

    EXPECT_EQ(loaded->toJson(), model->toJson());
    EXPECT_EQ(loaded->get("d", -1), -1) << "a double 7.0 must not come back as an int";
    EXPECT_DOUBLE_EQ(loaded->get("d", 0.0), 7.0);
    EXPECT_EQ(loaded->get("tcp", std::shared_ptr<TCP>()), tcp);
}

// A TCP or feature the host does not know (a file from another cell) is
// kept by name and saved again as stored, so that nothing is lost and a
// node can tell what its key holds; every typed read answers its default.
TEST_F(MemoryDataModelTest, UnresolvedHandleIsKeptByNameAndReadsAsNone)
{
    model->set("tcp", tcp);
    model->set("feature", plane);
    auto loaded = std::make_shared<MemoryDataModel>();
    // With no resolvers given, neither name can be turned into a handle.
    loaded->loadJson(model->toJson(), {});
    for (const char* key : {"tcp", "feature"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(loaded->isSet(key));
        EXPECT_EQ(loaded->get(key, std::shared_ptr<TCP>()), nullptr);
        EXPECT_EQ(loaded->get(key, std::shared_ptr<Feature>()), nullptr);
        EXPECT_EQ(loaded->get(key, 7), 7);
        EXPECT_FALSE(loaded->get(key, false));
    }
    EXPECT_EQ(loaded->storedHandle("tcp"), (DataModel::StoredHandle{DataModel::StoredHandle::Tcp, "Torch"}));
    EXPECT_EQ(loaded->storedHandle("feature"), (DataModel::StoredHandle{DataModel::StoredHandle::Feature, "Plane_1"}));
    EXPECT_EQ(model->storedHandle("tcp"), (DataModel::StoredHandle{DataModel::StoredHandle::Tcp, "Torch"}))
        << "a resolved one is told alike";
    // A key that is not set gives no handle at all, which differs from a handle that is known only
    // by its name.
    EXPECT_EQ(loaded->storedHandle("missing"), std::nullopt);
    EXPECT_EQ(loaded->toJson(), model->toJson());
}

// Loading is all or nothing: each bad document must throw std::invalid_argument and leave "kept"
// at 1, even when the fault sits deep inside a list.
TEST_F(MemoryDataModelTest, MalformedJsonIsRefusedAndKeepsTheOldContent)
{
    model->set("kept", 1);
    // The cases run from a wrong outer shape through a missing or mistyped value and an unknown
    // type name to numbers outside the int range. Every case but the first uses the key "k", which
    // the error text must name.
    const std::vector<json> bad = {
        json::array(),
        json{{"k", 5}},
        json{{"k", {{"type", "int"}}}},
        json{{"k", {{"type", "int"}, {"value", "five"}}}},
        json{{"k", {{"type", "int"}, {"value", 1.5}}}},
        json{{"k", {{"type", "double_list"}, {"value", {1, "x"}}}}},
        json{{"k", {{"type", "colour"}, {"value", 1}}}},
        // Whole numbers an int cannot hold are refused, never wrapped.
        json{{"k", {{"type", "int"}, {"value", 9999999999999}}}},
        json{{"k", {{"type", "int"}, {"value", -2147483649LL}}}},
        json{{"k", {{"type", "int"}, {"value", 18446744073709551615ULL}}}},
        json{{"k", {{"type", "int_list"}, {"value", {1, 4294967296LL}}}}},
        // A list of whole numbers read a fraction as its whole part, and a
        // number beyond an int as whatever the conversion made of it.
        json{{"k", {{"type", "int_list"}, {"value", {1.9}}}}},
        json{{"k", {{"type", "int_list"}, {"value", {1, 1e300}}}}},
        json{{"k", {{"type", "int_list"}, {"value", {-2147483649.0}}}}},
        json{{"k", {{"type", "int"}, {"value", 2147483648.0}}}},
    };
    for (const auto& in : bad) {
        SCOPED_TRACE(in.dump());
        try {
            model->loadJson(in);
            // Records the failure without leaving the loop, so the remaining cases still run. An
            // exception of another type is not caught here and ends the test as failed.
            ADD_FAILURE() << "loaded";
        } catch (const std::invalid_argument& e) {
            // The bare array has no key, so there is no name to look for in its message.
            if (in.is_object() && in.contains("k")) {
                EXPECT_NE(std::string(e.what()).find("'k'"), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(model->get("kept", 0), 1);
    }
    // The ends of the range still load.
    const json edges{{"low", {{"type", "int"}, {"value", -2147483648LL}}},
        {"high", {{"type", "int_list"}, {"value", {2147483647LL}}}},
        {"written", {{"type", "int_list"}, {"value", {2.0}}}}, {"alone", {{"type", "int"}, {"value", 1.0}}}};
    // These sit just inside the limits refused above: -2147483648 loads while -2147483649 does
    // not, and 2.0 loads as 2 while 1.9 is refused.
    model->loadJson(edges);
    EXPECT_EQ(model->get("alone", 0), 1) << "a whole number written with a point, alone as in a list";
    // Written as a difference because 2147483648 does not fit an int, so its negation would not be
    // an int literal.
    EXPECT_EQ(model->get("low", 0), -2147483647 - 1);
    EXPECT_EQ(model->get("high", std::vector<int>{}), std::vector<int>{2147483647});
    EXPECT_EQ(model->get("written", std::vector<int>{}), std::vector<int>{2}) << "a whole number written with a point";
}

} // namespace
} // namespace velk_scope_test
