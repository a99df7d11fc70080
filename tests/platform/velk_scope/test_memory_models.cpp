// The reference host's application models: filters, names and defaults that
// the plug-in's lookups rely on.

#include <gtest/gtest.h>
#include <velk_scope/analog_io_filter.h>
#include <velk_scope/digital_io_filter.h>
#include <velk_scope/feature_joggable_filter.h>
#include <velk_scope/memory_feature_model.h>
#include <velk_scope/memory_io_model.h>
#include <velk_scope/memory_payload_model.h>
#include <velk_scope/memory_tcp_model.h>
#include <velk_scope/memory_waypoint_model.h>
#include <velk_scope/stored_feature.h>
#include <velk_scope/stored_tcp.h>

namespace velk_scope_test {
namespace {

using namespace tesk::velk_scope;

// Keeps the order in which the model returned them, so the comparisons below check order as well
// as content.
std::vector<std::string> defaultNames(const std::vector<std::shared_ptr<Io>>& ios)
{
    std::vector<std::string> names;
    for (const auto& io : ios)
        names.push_back(io->getDefaultName());
    return names;
}

// Kind, interface and direction must all match. The flag is true for inputs, so the analog
// standard filter with true gives AI[0] and AI[1] and no AO entries.
TEST(MemoryIoModelTest, FiltersPickKindInterfaceAndDirection)
{
    MemoryIoModel model;
    EXPECT_EQ(defaultNames(model.getIos(DigitalIoFilter(Io::TOOL, true))),
        (std::vector<std::string>{"TOOL_IO[0]", "TOOL_IO[1]", "TOOL_IO[2]", "TOOL_IO[3]"}));
    EXPECT_EQ(
        defaultNames(model.getIos(AnalogIoFilter(Io::STANDARD, true))), (std::vector<std::string>{"AI[0]", "AI[1]"}));
    EXPECT_EQ(model.getIos(DigitalIoFilter(Io::STANDARD, false)).size(), 16u);
    // An interface number that matches no entry gives an empty list, not an error.
    EXPECT_TRUE(model.getIos(DigitalIoFilter(7, true)).empty());
    // Called directly with an empty pointer, the filter answers false.
    EXPECT_FALSE(DigitalIoFilter(0, true)(nullptr));
}

// setValue() on an input reports false, and only simulateValue() moves it, here to "1". An output
// takes setValue() directly.
TEST(MemoryIoModelTest, InputsChangeOnlyThroughTheWiringOutputsThroughSetValue)
{
    MemoryIoModel model;
    auto input = model.digital(Io::TOOL, true, 2);
    ASSERT_TRUE(input);
    EXPECT_FALSE(input->setValue(true));
    input->simulateValue(true);
    EXPECT_EQ(input->getValueStr(), "1");

    auto output = model.analog(Io::STANDARD, false, 1);
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->setValue(4.25));
    // Index 1 is also the number in the default name, and the lookup by name must return the same
    // object, not a copy.
    EXPECT_EQ(model.findIo("AO[1]"), output);
    EXPECT_EQ(output->getValueStr(), "4.25");
}

// Base and Tool are there from the start, come before added features, and can be neither added
// again nor removed.
TEST(MemoryFeatureModelTest, BaseAndToolFirstAndJoggableFilterSkipsUndefined)
{
    MemoryFeatureModel model;
    EXPECT_TRUE(model.addFeature(std::make_shared<StoredFeature>("Plane_1", std::vector<double>(6, 0.0))));
    // Differs from Plane_1 by its two explicit flags, and is the one the joggable filter drops
    // from the list below.
    EXPECT_TRUE(model.addFeature(std::make_shared<StoredFeature>("Draft", std::vector<double>(6, 0.0), true, false)));
    EXPECT_FALSE(model.addFeature(std::make_shared<StoredFeature>("Base", std::vector<double>(6, 0.0))));

    std::vector<std::string> names;
    for (const auto& feature : model.getFeatures(FeatureJoggableFilter()))
        names.push_back(feature->getDisplayName());
    EXPECT_EQ(names, (std::vector<std::string>{"Base", "Tool", "Plane_1"}));
    EXPECT_EQ(model.getByName("Base"), model.getBaseFeature());
    EXPECT_FALSE(model.removeFeature("Tool"));
}

// Removing the default does not bring back the TCP that was the default before, so callers must
// expect an empty pointer.
TEST(MemoryTcpModelTest, RemovingTheDefaultLeavesNone)
{
    MemoryTcpModel model;
    ASSERT_TRUE(model.getDefaultTcp());
    EXPECT_TRUE(model.addTcp(std::make_shared<StoredTcp>("Torch", std::vector<double>{0, 0, 0.3, 0, 0, 0})));
    EXPECT_TRUE(model.setDefaultTcp("Torch"));
    EXPECT_TRUE(model.removeTcp("Torch"));
    EXPECT_EQ(model.getDefaultTcp(), nullptr);
    EXPECT_EQ(model.getTcp("Torch"), nullptr);
}

// A taken name is not refused here, unlike with features: the second "Payload_0" gets a suffix and
// becomes "Payload_0_1". Callers must therefore read the name from the returned payload.
TEST(MemoryPayloadModelTest, AddedPayloadsGetUniqueNamesAndTheHostDefaultStays)
{
    MemoryPayloadModel model;
    auto first = model.addPayload("payload_name", "Payload_0", 1.5, {0, 0, 0.1});
    auto second = model.addPayload("payload_name", "Payload_0", 2.0, {0, 0, 0.2});
    EXPECT_EQ(first->getDisplayName(), "Payload_0");
    EXPECT_EQ(second->getDisplayName(), "Payload_0_1");
    // The two added payloads plus the "Default" one that the model starts with.
    EXPECT_EQ(model.getPayloads().size(), 3u);
    EXPECT_FALSE(model.removePayload("Default"));
    EXPECT_TRUE(model.removePayload("Payload_0"));
    EXPECT_EQ(model.getPayload("Payload_0"), nullptr);
}

// A rename needs an existing old name and a free new one.
TEST(MemoryWaypointModelTest, RenameRefusesATakenName)
{
    MemoryWaypointModel model;
    model.addWaypoint(
        std::make_shared<StoredWaypoint>("Waypoint_1", std::vector<double>(6, 0.0), std::vector<double>(6, 0.0)));
    model.addWaypoint(
        std::make_shared<StoredWaypoint>("Waypoint_2", std::vector<double>(6, 0.0), std::vector<double>(6, 0.0)));
    EXPECT_FALSE(model.renameWaypoint("Waypoint_1", "Waypoint_2"));
    EXPECT_TRUE(model.renameWaypoint("Waypoint_1", "Start"));
    EXPECT_TRUE(model.getByName("Start"));
    // "Other" is free, but "Waypoint_1" became "Start" above, so there is nothing left to rename.
    EXPECT_FALSE(model.renameWaypoint("Waypoint_1", "Other"));
}

} // namespace
} // namespace velk_scope_test
