/*
 * Installs real shared libraries into a framework and follows them through start, stop, failure
 * and the framework's destruction. Results are read from three sides: the service registry, a
 * journal the activator writes to, and the context pointer stored inside the library. Further
 * tests feed in broken or deliberately damaged bundles and expect an error naming the reason, with
 * no bundle left behind. The fixture registers the journal before a test body runs, because the
 * activator looks for it just once, in Start.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "cppmicroservices/bundle_context.h"
#include "cppmicroservices/bundle_error.h"
#include "cppmicroservices/framework.h"
#include "demo_api.h"

using namespace cppmicroservices;
namespace fs = std::filesystem;

namespace {

// An empty file name gives the folder's path with a trailing slash, which one of the broken cases
// uses.
std::string bundlePath(const std::string& file)
{
    return std::string(TEST_BUNDLE_DIR) + "/" + file;
}

class RecordingJournal : public demo::api::Journal
{
public:
    void record(const std::string& event) override { events.push_back(event); }
    std::vector<std::string> events;
};

/// The bundle's context handle as its library holds it.
void* storedContextHandle(const std::string& file, const std::string& name)
{
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the probe
    // itself never loads it.
    void* library = dlopen(bundlePath(file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    // -1 stands for "not loaded" or "no such function", to keep both apart from a stored null.
    if (!library)
        return reinterpret_cast<void*>(-1);
    auto get = reinterpret_cast<void* (*)()>(dlsym(library, ("_us_get_bundle_context_instance_" + name).c_str()));
    void* handle = get ? get() : reinterpret_cast<void*>(-1);
    // Gives back the reference that dlopen added, so that probing does not keep the library
    // loaded.
    dlclose(library);
    return handle;
}

// Returns the error's text, or "installed" on success, a text that contains none of the expected
// reasons. Exceptions other than BundleError reach the test.
std::string installError(Framework& framework, const std::string& location)
{
    try {
        framework.InstallBundles(location);
    } catch (const BundleError& e) {
        return e.what();
    }
    return "installed";
}

} // namespace

class BundleInstall : public ::testing::Test
{
protected:
    void SetUp() override { context.RegisterService<demo::api::Journal>(journal); }

    std::size_t greeterCount() const { return context.GetServiceReferences<demo::api::Greeter>().size(); }

    // Must be declared before context, whose initialiser asks it for the framework's own context.
    Framework framework;
    BundleContext context = framework.GetBundleContext();
    std::shared_ptr<RecordingJournal> journal = std::make_shared<RecordingJournal>();
};

TEST_F(BundleInstall, StartRegistersTheActivatorsServices)
{
    Bundle bundle = framework.InstallBundles(bundlePath("greeter.so")).at(0);
    EXPECT_EQ(bundle.GetSymbolicName(), "greeter");
    // The path is normalised as text, without looking at the disk, so the expected value is built
    // the same way.
    EXPECT_EQ(bundle.GetLocation(), fs::path(bundlePath("greeter.so")).lexically_normal().string());
    EXPECT_EQ(bundle.GetBundleId(), 1);
    EXPECT_EQ(bundle.GetState(), Bundle::State::Installed);
    EXPECT_EQ(greeterCount(), 0u) << "installing runs no activator";
    EXPECT_EQ(framework.InstallBundles(bundlePath("greeter.so")).at(0), bundle) << "one location, one bundle";

    bundle.Start();

    EXPECT_EQ(bundle.GetState(), Bundle::State::Active);
    EXPECT_EQ(journal->events, std::vector<std::string>{"start greeter"});
    const auto references = context.GetServiceReferences<demo::api::Greeter>();
    // Stops the test here if the count is wrong, since the lines below index both references.
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(any_cast<std::string>(references[0].GetProperty("Language")), "en");
    EXPECT_EQ(any_cast<int>(references[0].GetProperty("Priority")), 10);
    EXPECT_EQ(any_cast<std::string>(references[0].GetProperty("Location")), bundle.GetLocation());
    EXPECT_EQ(any_cast<std::string>(references[1].GetProperty("Language")), "fr");
    // The owner is the bundle whose context registered the service, not the context used for the
    // lookup.
    EXPECT_EQ(references[0].GetBundle(), bundle);
    EXPECT_EQ(context.GetService(references[1])->greet("Ann"), "Bonjour, Ann");
    EXPECT_NE(storedContextHandle("greeter.so", "greeter"), nullptr);
}

TEST_F(BundleInstall, StopWithdrawsEverythingTheBundleRegistered)
{
    Bundle bundle = framework.InstallBundles(bundlePath("greeter.so")).at(0);
    bundle.Start();
    const auto reference = context.GetServiceReference<demo::api::Greeter>();
    // Taken before the stop, so that this shared pointer keeps the greeter alive after it is
    // withdrawn.
    const auto held = context.GetService(reference);
    BundleContext bundleContext = bundle.GetBundleContext();
    ASSERT_TRUE(bundleContext);

    bundle.Stop();

    EXPECT_EQ(bundle.GetState(), Bundle::State::Installed);
    // The order matters: Stop still sees both greeters, so they are withdrawn after it has run,
    // and the activator is destroyed after Stop.
    EXPECT_EQ(journal->events, (std::vector<std::string>{"start greeter", "stop with 2 greeters", "destroyed"}));
    EXPECT_EQ(greeterCount(), 0u);
    EXPECT_FALSE(reference.IsRegistered());
    EXPECT_EQ(context.GetService(reference), nullptr);
    EXPECT_EQ(held->greet("Bo"), "Hello, Bo") << "a service someone holds outlives its withdrawal";
    // This handle was valid before the stop. It now tests false, and using it throws instead of
    // reaching a dead context.
    EXPECT_FALSE(bundleContext);
    EXPECT_THROW(bundleContext.GetServiceReferences<demo::api::Greeter>(), BundleError);
    // Null, not -1: the library is still loaded and its stored pointer has been cleared. The
    // greeter held above needs the library's code to stay.
    EXPECT_EQ(storedContextHandle("greeter.so", "greeter"), nullptr);
    EXPECT_EQ(context.GetServiceReferences<demo::api::Journal>().size(), 1u) << "others' services stay";

    bundle.Start();
    EXPECT_EQ(greeterCount(), 2u) << "a stopped bundle starts again";
}

TEST_F(BundleInstall, DestroyingTheFrameworkStopsItsBundles)
{
    // A framework of its own, so the test can destroy it while the fixture's journal goes on
    // recording.
    auto other = std::make_unique<Framework>();
    other->GetBundleContext().RegisterService<demo::api::Journal>(journal);
    Bundle bundle = other->InstallBundles(bundlePath("greeter.so")).at(0);
    bundle.Start();

    other.reset();

    EXPECT_EQ(journal->events.back(), "destroyed");
    EXPECT_EQ(bundle.GetState(), Bundle::State::Installed);
    EXPECT_THROW(bundle.Start(), BundleError) << "its framework is gone";
}

TEST_F(BundleInstall, ActivatorThatThrowsLeavesNothingRegistered)
{
    Bundle bundle = framework.InstallBundles(bundlePath("thrower.so")).at(0);

    // The second round shows that a failed start leaves the bundle fit for another try, which
    // fails in the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            bundle.Start();
            FAIL() << "Start did not fail";
        } catch (const BundleError& e) {
            const std::string message = e.what();
            // The message must carry both the activator's own text and the bundle's name.
            EXPECT_NE(message.find("no greeting today"), std::string::npos) << message;
            EXPECT_NE(message.find("thrower"), std::string::npos) << message;
        }
        EXPECT_EQ(greeterCount(), 0u) << "the service registered before the throw is withdrawn";
        EXPECT_EQ(bundle.GetState(), Bundle::State::Installed);
        // The activator is deleted even though its Start threw.
        EXPECT_EQ(journal->events.back(), "destroyed");
    }
}

TEST_F(BundleInstall, BrokenBundlesGiveAClearErrorAndInstallNothing)
{
    // Each row pairs a file with a part of the message that tells its fault from the others, from
    // a missing file through the library and its entry points to the manifest's fields.
    const struct
    {
        std::string file;
        std::string reason;
    } cases[] = {
        {"missing.so", "no such file"},
        {"", "no such file"}, // the folder itself
        {"plain.so", "no bundle archive at the end of the file"},
        {"notalibrary.so", "cannot load the library"},
        {"noentry.so", "does not export the entry point _us_set_bundle_context_instance_noentry"},
        {"nomanifest.so", "holds no NAME/manifest.json"},
        {"badjson.so", "greeter/manifest.json is not valid JSON"},
        {"notobject.so", "is not a JSON object"},
        {"noname.so", "gives no \"bundle.symbolic_name\" text"},
        {"othername.so", "the symbolic name \"other\" differs from the manifest's folder"},
        {"badname.so", "is not made of letters, digits and underscores"},
        {"badflag.so", "\"bundle.activator\" is not true or false"},
    };
    // All cases share one framework, so anything a failed install left behind would show in the
    // counts after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string message = installError(framework, bundlePath(c.file));
        // Each message starts with the path as it was given; the reason may stand anywhere after
        // it.
        EXPECT_EQ(message.rfind("cannot install the bundle " + bundlePath(c.file) + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(context.GetBundles().size(), 1u) << "only the framework";
    EXPECT_EQ(greeterCount(), 0u);
}

TEST_F(BundleInstall, BundleWithoutActivatorStartsAndStopsQuietly)
{
    Bundle bundle = framework.InstallBundles(bundlePath("passive.so")).at(0);
    bundle.Start();
    EXPECT_EQ(bundle.GetState(), Bundle::State::Active);
    // A bundle gets a valid context on start even when it has no activator to pass it to.
    EXPECT_TRUE(bundle.GetBundleContext());
    bundle.Stop();
    EXPECT_EQ(bundle.GetState(), Bundle::State::Installed);
    EXPECT_TRUE(journal->events.empty()) << "no activator ran";
}

TEST_F(BundleInstall, SecondBundleOfTheSameNameIsRefused)
{
    framework.InstallBundles(bundlePath("greeter.so"));
    // The location differs here, so this is a clash of names. Installing the same location twice
    // returns the existing bundle instead.
    EXPECT_NE(
        installError(framework, bundlePath("greeter_again.so")).find("a bundle named \"greeter\" is installed already"),
        std::string::npos);
    // The framework itself and the first greeter.
    EXPECT_EQ(context.GetBundles().size(), 2u);
}

/// Copies of a good bundle with one part of the archive damaged.
class DamagedArchive : public BundleInstall
{
protected:
    void SetUp() override
    {
        // Registers the journal, as this override replaces the base fixture's SetUp.
        BundleInstall::SetUp();
        // mkdtemp overwrites the six X's in place, so it needs a writable string, which then holds
        // the real folder.
        std::string pattern = (fs::temp_directory_path() / "damaged-bundle-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::ifstream in(bundlePath("greeter.so"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // A ZIP end record without a comment takes 22 bytes. The check also keeps the subtraction
        // in the test from wrapping below zero.
        ASSERT_GT(bytes.size(), 22u);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& name, const std::string& content)
    {
        const std::string path = (fs::path(folder) / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is installed.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Writes the lowest byte first, as ZIP fields are stored: 0x7ffffff0 becomes f0 ff ff 7f. The
    // caller must leave room for four bytes from the given position.
    static void put32(std::string& bytes, std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
    }

    fs::path folder;
    std::string bytes;
};

TEST_F(DamagedArchive, IsReportedNotTrusted)
{
    // Holds for an archive that ends the file and has no comment; the offsets 8, 10 and 16 used
    // below count from here.
    const std::size_t endRecord = bytes.size() - 22;
    // The damages hit different layers: a byte of the packed manifest, the directory's offset,
    // both entry counts, and the end record itself, which losing 5 bytes leaves incomplete.
    const struct
    {
        std::string name;
        std::function<void(std::string&)> damage;
        std::string reason;
    } cases[] = {
        {"data.so",
            [](std::string& b) {
                // The first copy of the entry name is the local header's; the
                // deflated manifest follows it.
                const std::string entry = "greeter/manifest.json";
                const std::size_t at = b.find(entry) + entry.size() + 2;
                // XOR with a value other than zero is certain to change the byte, whatever it
                // held.
                b[at] = static_cast<char>(b[at] ^ 0x5a);
            },
            "damaged"},
        {"offset.so", [&](std::string& b) { put32(b, endRecord + 16, 0x7ffffff0); }, "lies outside the file"},
        {"count.so", [&](std::string& b) { b[endRecord + 8] = b[endRecord + 10] = 3; }, "bad directory entry"},
        {"cut.so", [](std::string& b) { b.resize(b.size() - 5); }, "no bundle archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so the damages do not add up.
        std::string damaged = bytes;
        c.damage(damaged);
        const std::string message = installError(framework, write(c.name, damaged));
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(context.GetBundles().size(), 1u);
}
