// A small bundle for the framework's tests. BUNDLE_NAME gives its entry
// points' suffix; with BUNDLE_FAILS_IN_START its activator registers one
// service and then throws.
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "cppmicroservices/bundle_activator.h"
#include "cppmicroservices/bundle_context.h"
#include "demo_api.h"

// Builds a loadable bundle whose C entry points let a framework create and destroy an activator
// and store a context pointer. On start the activator looks for a journal, then registers two
// greeters that differ in word and properties. It reports its start, stop and destruction to that
// journal, which is how a test sees the order of events inside the library.
#define DEMO_JOIN2(a, b) a##b
// The extra level expands BUNDLE_NAME before ## joins it. With BUNDLE_NAME set to greeter, the
// result is _us_create_activator_greeter; joined directly, the name would end in the macro's own
// name.
#define DEMO_JOIN(a, b) DEMO_JOIN2(a, b)
#define DEMO_STRING2(a) #a
#define DEMO_STRING(a) DEMO_STRING2(a)

using cppmicroservices::BundleActivator;
using cppmicroservices::BundleContext;
using cppmicroservices::BundleContextPrivate;

namespace {

class WordGreeter : public demo::api::Greeter
{
public:
    explicit WordGreeter(std::string word)
        : word_(std::move(word))
    { }
    std::string greet(const std::string& who) const override { return word_ + ", " + who; }

private:
    std::string word_;
};

class DemoActivator : public BundleActivator
{
public:
    ~DemoActivator() override
    {
        // Null when Start found no journal or never ran. The report also shows that an activator
        // whose Start threw is still deleted.
        if (journal_)
            journal_->record("destroyed");
    }

    void Start(BundleContext context) override
    {
        if (auto reference = context.GetServiceReference<demo::api::Journal>())
            journal_ = context.GetService(reference);
        if (journal_)
            journal_->record("start " + context.GetBundle().GetSymbolicName());

        cppmicroservices::ServiceProperties properties{
            {"Language", "en"}, {"Priority", 10}, {"Location", context.GetBundle().GetLocation()}};
        context.RegisterService<demo::api::Greeter>(std::make_shared<WordGreeter>("Hello"), properties);
#ifdef BUNDLE_FAILS_IN_START
        // Thrown between the two registrations, so one greeter is already in the registry when
        // Start fails.
        throw std::runtime_error("no greeting today");
#endif
        // The map is reused for the second greeter; the first registration keeps "en" and 10.
        properties["Language"] = std::string("fr");
        properties["Priority"] = 20;
        context.RegisterService<demo::api::Greeter>(std::make_shared<WordGreeter>("Bonjour"), properties);
    }

    void Stop(BundleContext context) override
    {
        // The count shows whether the greeters are still registered while Stop runs.
        if (journal_)
            journal_->record(
                "stop with " + std::to_string(context.GetServiceReferences<demo::api::Greeter>().size()) + " greeters");
    }

private:
    std::shared_ptr<demo::api::Journal> journal_;
};

} // namespace

extern "C" {

// Null until the setter below is called. The suffix keeps the symbols of several bundles in one
// process apart.
std::atomic<BundleContextPrivate*> DEMO_JOIN(_us_bundle_context_instance_, BUNDLE_NAME){nullptr};

BundleActivator* DEMO_JOIN(_us_create_activator_, BUNDLE_NAME)()
{
    // The caller owns the activator and hands it back to the destroy function below, so new and
    // delete stay in the same library.
    return new DemoActivator;
}

void DEMO_JOIN(_us_destroy_activator_, BUNDLE_NAME)(BundleActivator* activator)
{
    delete activator;
}

BundleContextPrivate* DEMO_JOIN(_us_get_bundle_context_instance_, BUNDLE_NAME)()
{
    return DEMO_JOIN(_us_bundle_context_instance_, BUNDLE_NAME).load();
}

void DEMO_JOIN(_us_set_bundle_context_instance_, BUNDLE_NAME)(BundleContextPrivate* context)
{
    DEMO_JOIN(_us_bundle_context_instance_, BUNDLE_NAME).store(context);
}
}
