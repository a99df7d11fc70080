/*
 * Checks the value type used for service properties, the names interfaces are registered under,
 * and the registry reached through a bundle context. The registry tests register services through
 * the framework's own context and read them back by reference, pointer and property. The last test
 * looks at a context that outlives its framework. No bundle library is loaded here.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cppmicroservices/any.h"
#include "cppmicroservices/bundle_context.h"
#include "cppmicroservices/bundle_error.h"
#include "cppmicroservices/framework.h"
#include "demo_api.h"

using namespace cppmicroservices;

namespace {

// Its place in an unnamed namespace matters to the InterfaceId test, which expects that namespace
// in the name.
class FixedGreeter : public demo::api::Greeter
{
public:
    explicit FixedGreeter(std::string word)
        : word(std::move(word))
    { }
    std::string greet(const std::string& who) const override { return word + " " + who; }
    std::string word;
};

} // namespace

TEST(Any, KeepsNumbersAndTextsApart)
{
    const Any number = 0;
    const Any text = "0";
    EXPECT_EQ(number.Type(), typeid(int));
    EXPECT_EQ(text.Type(), typeid(std::string)) << "a literal must not be kept as a char pointer";
    EXPECT_EQ(any_cast<int>(number), 0);
    EXPECT_EQ(any_cast<std::string>(text), "0");
    // A cast must name the exact type held: neither int to text nor int to long is converted.
    EXPECT_THROW(any_cast<std::string>(number), BadAnyCastException);
    EXPECT_THROW(any_cast<long>(number), BadAnyCastException);
    // Given a pointer, any_cast reports a wrong type by returning null instead of throwing.
    EXPECT_EQ(any_cast<std::string>(&number), nullptr);
}

TEST(Any, CopiesAreIndependentAndEmptyIsVoid)
{
    Any original = std::string("velk");
    Any copy = original;
    // Assignment replaces the type as well as the value, and the copy made before keeps its text.
    original = 7;
    EXPECT_EQ(any_cast<std::string>(copy), "velk");
    EXPECT_EQ(any_cast<int>(original), 7);

    const Any empty;
    EXPECT_TRUE(empty.Empty());
    EXPECT_EQ(empty.Type(), typeid(void));
    EXPECT_THROW(any_cast<int>(empty), BadAnyCastException);
}

TEST(Any, ToStringForListings)
{
    // The rows cover a zero, a negative long, a text, a bool written as a word, and an empty value
    // that gives empty text.
    const struct
    {
        Any value;
        std::string text;
    } cases[] = {
        {Any(0), "0"}, {Any(-12L), "-12"}, {Any("velk-robotics"), "velk-robotics"}, {Any(true), "true"}, {Any(), ""}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(), c.text);
}

TEST(InterfaceId, IsTheFullyQualifiedName)
{
    EXPECT_EQ(InterfaceId<demo::api::Greeter>(), "demo::api::Greeter");
    // Namespaces are part of the name, unnamed ones included, so classes that share a short name
    // in different named namespaces get different ids.
    EXPECT_EQ(InterfaceId<FixedGreeter>(), "(anonymous namespace)::FixedGreeter");
}

class Registry : public ::testing::Test
{
protected:
    // Built anew for each test, so the counts below start from an empty registry. It must stay
    // above context, which is initialised from it.
    Framework framework;
    BundleContext context = framework.GetBundleContext();
};

TEST_F(Registry, LooksServicesUpByInterfaceInRegistrationOrder)
{
    auto first = std::make_shared<FixedGreeter>("Hi");
    auto second = std::make_shared<FixedGreeter>("Ho");
    // Version is 0 on purpose: a zero must come back as an int and not be taken for a missing
    // property.
    context.RegisterService<demo::api::Greeter>(first, {{"Name", "first"}, {"Version", 0}});
    context.RegisterService<demo::api::Greeter>(second, {{"Name", "second"}});

    const auto references = context.GetServiceReferences<demo::api::Greeter>();
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(any_cast<std::string>(references[0].GetProperty("Name")), "first");
    EXPECT_EQ(any_cast<int>(references[0].GetProperty("Version")), 0);
    EXPECT_EQ(any_cast<std::string>(references[1].GetProperty("Name")), "second");
    // Ids rise with registration, which gives the order of the list.
    EXPECT_LT(references[0].GetServiceId(), references[1].GetServiceId());
    // The registry adds this property itself, as a long; a cast to int would throw.
    EXPECT_EQ(any_cast<long>(references[1].GetProperty("service.id")), references[1].GetServiceId());
    EXPECT_EQ(any_cast<std::string>(references[0].GetProperty("objectclass")), "demo::api::Greeter");
    // An unknown key yields an empty value, not an exception.
    EXPECT_TRUE(references[0].GetProperty("Missing").Empty());
    // Services registered through the framework's context belong to the framework's own bundle.
    EXPECT_EQ(references[0].GetBundle(), framework.GetBundle());

    EXPECT_EQ(context.GetService(references[0]), first);
    // With several matches, the single lookup picks the one registered first, hence "Hi" and not
    // "Ho".
    EXPECT_EQ(context.GetService(context.GetServiceReference<demo::api::Greeter>())->greet("you"), "Hi you");
    EXPECT_TRUE(context.GetServiceReferences<demo::api::Journal>().empty());
    // No match gives a reference that tests false, so callers can check it before use.
    EXPECT_FALSE(context.GetServiceReference<demo::api::Journal>());
    EXPECT_EQ(context.GetServiceReferences("").size(), 2u);
}

TEST_F(Registry, UnregisterWithdrawsOnlyThatService)
{
    auto registration
        = context.RegisterService<demo::api::Greeter>(std::make_shared<FixedGreeter>("Hi"), {{"Name", "gone"}});
    context.RegisterService<demo::api::Greeter>(std::make_shared<FixedGreeter>("Ho"), {{"Name", "kept"}});
    // Taken while the service is registered, to see what an old reference still answers
    // afterwards.
    const auto reference = registration.GetReference();

    registration.Unregister();
    registration.Unregister(); // a second time does nothing

    EXPECT_FALSE(reference.IsRegistered());
    // A withdrawn service gives a null pointer rather than an exception, so a caller must check
    // before using it.
    EXPECT_EQ(context.GetService(reference), nullptr);
    EXPECT_EQ(any_cast<std::string>(reference.GetProperty("Name")), "gone") << "a reference stays readable";
    const auto left = context.GetServiceReferences<demo::api::Greeter>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(any_cast<std::string>(left[0].GetProperty("Name")), "kept");
}

TEST_F(Registry, RefusesANullService)
{
    // The pointer is typed but empty. The refusal comes at registration, before a lookup could
    // hand out a null service.
    EXPECT_THROW(context.RegisterService<demo::api::Greeter>(std::shared_ptr<FixedGreeter>()), BundleError);
    EXPECT_TRUE(context.GetServiceReferences("").empty());
}

TEST(FrameworkLifetime, ContextOfAGoneFrameworkFailsCleanly)
{
    // Declared outside the block so that it outlives the framework it is assigned from.
    BundleContext context;
    {
        Framework framework;
        context = framework.GetBundleContext();
        EXPECT_TRUE(context);
    }
    EXPECT_FALSE(context);
    // Lookups and installs both throw once the framework is gone, unlike a reference to a
    // withdrawn service, which stays readable.
    EXPECT_THROW(context.GetServiceReferences<demo::api::Greeter>(), BundleError);
    EXPECT_THROW(context.InstallBundles("/nowhere.so"), BundleError);
}
