/*
 * Checks that the one shared registry makes a device for its registered name, gives null for near
 * spellings and the empty name, and ignores a second factory.
 */
#include <gtest/gtest.h>

#include "device/artsen_plus350.h"
#include "device/device_registry.h"

namespace {

TEST(DeviceRegistry, HoldsOneProtocolUnderItsName)
{
    auto& registry = DeviceRegistry::Instance();
    EXPECT_EQ(registry.allNames(), (std::set<std::string>{"ArtenPlus350"}));
    auto device = registry.create("ArtenPlus350");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->vendorName(), "ArtenPlus350");
    // Names the plug-in may send that are not protocols.
    for (const char* name : {"ArtsenPlus350", "AOTAI", "Atsen 350", ""})
        EXPECT_EQ(registry.create(name), nullptr) << name;
}

// Differs from its base in vendorName() alone, which tells whose factory ran.
struct OtherProtocol : ArtsenPlus350
{
    std::string vendorName() const override { return "Other"; }
};

TEST(DeviceRegistry, KeepsTheFirstFactoryOfAName)
{
    auto& registry = DeviceRegistry::Instance();
    // Reuses the registered name, so allNames() stays the same for the other test in either order.
    registry.registerDevice<OtherProtocol>("ArtenPlus350");
    EXPECT_EQ(registry.create("ArtenPlus350")->vendorName(), "ArtenPlus350");
}

} // namespace
