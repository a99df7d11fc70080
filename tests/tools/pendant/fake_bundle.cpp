// A small plug-in bundle for the pendant's tests. Its node types behave in a
// known way, so that the tests see what the pendant does with them:
//   "FakeMove"     a node with a screen, an undoable edit and one script line;
//                  its screen shows the host's unit and registers a field
//                  for the integer keyboard (0 to 100);
//   "NoScreen"     a node whose service gives a contribution but no screen;
//   "IdentityOnly" a service that gives neither, like a node type not built yet.
// The installation writes one line, or the text of its key "script".

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <atomic>
#include <string>

#include <cppmicroservices/bundle_activator.h>
#include <cppmicroservices/bundle_context.h>
#include <velk_scope/input_validator.h>
#include <velk_scope/installation_node_service.h>
#include <velk_scope/keyboard_manager.h>
#include <velk_scope/program_api.h>
#include <velk_scope/program_node_service.h>
#include <velk_scope/system_api.h>
#include <velk_scope/undo_redo_manager.h>
#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>
#include <velk_scope/view_api_provider.h>

namespace {

using namespace tesk::velk_scope;

// Turns the host's integer handle back into the widget it stands for. The number must have come
// from a QWidget pointer, and both buildUi methods also need that widget to have a layout already.
QWidget* containerOf(long handle)
{
    return reinterpret_cast<QWidget*>(handle);
}

// --- installation -----------------------------------------------------------

class FakeInstallationView : public QLabel, public InstallationNodeView
{
public:
    FakeInstallationView() { setObjectName(QStringLiteral("fake_installation_view")); }
    void buildUi(long parent, std::shared_ptr<InstallationNodeContribution>) override
    {
        // Adding the view to the layout makes it a child of the layout's widget, which deletes it
        // from then on. The empty deleter in createView relies on this.
        containerOf(parent)->layout()->addWidget(this);
    }
};

// Keeps nothing of its own but pointers: the opening counter, the label and the script all live in
// the data model, so what a test writes there shows up in the next call.
class FakeInstallation : public InstallationNodeContribution
{
public:
    FakeInstallation(std::shared_ptr<FakeInstallationView> view, std::shared_ptr<DataModel> model)
        : m_view(std::move(view))
        , m_model(std::move(model))
    { }
    void openView() override
    {
        // A missing key reads as 0, so the first opening stores 1 and shows "opened 1 times".
        const int opened = m_model->get("opened", 0) + 1;
        m_model->set("opened", opened);
        // The view is null when createInstallationNode was given none or one of another class; the
        // counter is still raised then.
        if (m_view)
            m_view->setText(QStringLiteral("Fake installation, opened %1 times").arg(opened));
    }
    void closeView() override { }
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
        // A test that needs a program of its own on the controller puts it
        // under "script".
        const std::string script = m_model->get("script", std::string());
        // A missing and an empty "script" are treated alike: both fall through to the default
        // line, which is fake_installation(new) when no "label" is stored. A given script replaces
        // that line, it is not added to it.
        if (!script.empty()) {
            writer->appendLine(script);
            return;
        }
        writer->appendLine("fake_installation(" + m_model->get("label", std::string("new")) + ")");
    }

private:
    std::shared_ptr<FakeInstallationView> m_view;
    std::shared_ptr<DataModel> m_model;
};

class FakeInstallationService : public InstallationNodeService
{
public:
    std::string getTitle() override { return "fake"; }
    std::string getIcon() override { return std::string(); }
    void configureContribution(std::shared_ptr<InstallationContributionConfiguration>) override { }
    std::shared_ptr<InstallationNodeView> createView(std::shared_ptr<ViewApiProvider>) override
    {
        // The host's widget tree owns the screen.
        return std::shared_ptr<InstallationNodeView>(new FakeInstallationView, [](InstallationNodeView*) {});
    }
    std::shared_ptr<InstallationNodeContribution> createInstallationNode(std::shared_ptr<InstallationApiProvider>,
        std::shared_ptr<InstallationNodeView> view, std::shared_ptr<DataModel> model,
        std::shared_ptr<InstallationCreationContext>) override
    {
        // The cast answers null for a view of another class, which FakeInstallation::openView
        // allows for.
        return std::make_shared<FakeInstallation>(std::dynamic_pointer_cast<FakeInstallationView>(view), model);
    }
};

// --- program nodes ----------------------------------------------------------

class FakeMove;

class PercentValidator : public InputValidator
{
public:
    bool isValid(std::string text) override
    {
        bool number = false;
        // toInt answers 0 for text it cannot read, such as "", "12.5" or a number too large for an
        // int. Without the flag those would pass the range test as a valid 0.
        const int value = QString::fromStdString(text).toInt(&number);
        return number && value >= 0 && value <= 100;
    }
    std::string getMessage(std::string text) override
    {
        return isValid(text) ? std::string() : "Error: The value is between 0 and 100.";
    }
};

// Shows one node's count but keeps no pointer to the node. Each click asks the provider which
// contribution it stands for at that moment, and the node in turn calls showCount with its new
// values.
class FakeMoveView : public QWidget, public ProgramNodeView
{
public:
    explicit FakeMoveView(std::shared_ptr<ViewApiProvider> api)
        : m_api(std::move(api))
    {
        setObjectName(QStringLiteral("fake_move_view"));
        auto* layout = new QVBoxLayout(this);
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("lbl_count"));
        m_unit = new QLabel(this);
        m_unit->setObjectName(QStringLiteral("lbl_unit"));
        m_speed = new QLineEdit(this);
        m_speed->setObjectName(QStringLiteral("le_speed"));
        auto* increment = new QPushButton(QStringLiteral("Increment"), this);
        increment->setObjectName(QStringLiteral("pbn_increment"));
        layout->addWidget(m_count);
        layout->addWidget(m_unit);
        layout->addWidget(m_speed);
        layout->addWidget(increment);
        // The lambda may hold a bare this, since the button is a child of this view and is gone,
        // connection included, when the view is.
        QObject::connect(increment, &QPushButton::clicked, [this] { onIncrement(); });
    }
    void buildUi(long parent, std::shared_ptr<ContributionProvider<ProgramNodeContribution>> provider) override
    {
        // Must be stored for onIncrement: a click before buildUi finds no provider and does
        // nothing.
        m_provider = std::move(provider);
        containerOf(parent)->layout()->addWidget(this);
        // Without a view api, an interaction or a keyboard manager, the field simply stays a plain
        // line edit with no validator.
        const auto interaction = m_api ? m_api->getUserInterfaceApi()->getUserInteraction() : nullptr;
        if (const auto keyboards = interaction ? interaction->getKeyboardManager() : nullptr)
            keyboards->registerIntegerKeyboard(m_speed, nullptr, std::make_shared<PercentValidator>(), nullptr);
    }
    void showCount(int count, int opened)
    {
        m_count->setText(QStringLiteral("count %1").arg(count));
        // A dynamic Qt property, so that a test can read the number of openings from the widget by
        // name without knowing this class.
        setProperty("opened", opened);
        // Screens read the unit and the limits each time they are filled.
        const auto system = m_api ? m_api->getSystemApi() : nullptr;
        // Without a system api the unit label keeps the text it had. Every unit other than INCH is
        // shown as mm.
        if (system)
            m_unit->setText(QStringLiteral("unit %1, tcp up to %2 m/s")
                                .arg(system->getUnitType() == SystemApi::INCH ? "inch" : "mm")
                                .arg(system->getTcpMaxVelocity()));
    }

private:
    // Defined after FakeMove, because its dynamic_cast needs the complete class.
    void onIncrement();

    std::shared_ptr<ViewApiProvider> m_api;
    QLabel* m_count = nullptr;
    QLabel* m_unit = nullptr;
    QLineEdit* m_speed = nullptr;
    std::shared_ptr<ContributionProvider<ProgramNodeContribution>> m_provider;
};

// The count lives in the data model, where the undo manager's recorded change is made; m_opened is
// a plain member, outside the model, and starts at 0 with each new object.
class FakeMove : public ProgramNodeContribution
{
public:
    FakeMove(
        std::shared_ptr<ProgramApiProvider> api, std::shared_ptr<FakeMoveView> view, std::shared_ptr<DataModel> model)
        : m_api(std::move(api))
        , m_view(std::move(view))
        , m_model(std::move(model))
    { }
    void openView() override
    {
        ++m_opened;
        // A "NoScreen" node has no view, yet its openings are still counted.
        if (m_view)
            m_view->showCount(count(), m_opened);
    }
    void closeView() override { }
    std::string getTitle() override { return "Fake move " + std::to_string(count()); }
    // A negative count stands for a node the user has not finished.
    bool isDefined() override { return count() >= 0; }
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
        writer->appendLine("fake_move(" + std::to_string(count()) + ")");
        // The node's own line comes first and the children's lines after it: with a count of 2,
        // fake_move(2) stands ahead of whatever the children write.
        writer->writeChildren();
    }
    void increment()
    {
        // The model is changed only inside the callback handed to recordChanges; a write outside
        // it would not belong to the recorded "increment" step.
        m_api->getProgramApi()->getUndoRedoManager()->recordChanges(
            "increment", [this] { m_model->set("count", count() + 1); });
        // Refreshes the screen with the count read again from the model. It also raises m_opened,
        // so a test that counts openings sees one more after each increment.
        openView();
    }
    // A missing key reads as 0, so a new node already counts as defined.
    int count() const { return m_model->get("count", 0); }

private:
    std::shared_ptr<ProgramApiProvider> m_api;
    std::shared_ptr<FakeMoveView> m_view;
    std::shared_ptr<DataModel> m_model;
    int m_opened = 0;
};

void FakeMoveView::onIncrement()
{
    // With no provider, no current node or a contribution of another class, the cast gives null
    // and the click has no effect.
    if (auto* node = dynamic_cast<FakeMove*>(m_provider ? m_provider->get() : nullptr))
        node->increment();
}

// One class plays all three node types: the id names the type, and the two flags decide whether
// createView and createNode answer an object or null.
class FakeProgramService : public ProgramNodeService
{
public:
    FakeProgramService(std::string id, bool screen, bool node)
        : m_id(std::move(id))
        , m_screen(screen)
        , m_node(node)
    { }
    std::string getId() override { return m_id; }
    std::string getTitle() override { return m_id + " title"; }
    std::string getIcon() override { return std::string(); }
    void configureContribution(std::shared_ptr<ProgramContributionConfiguration> configuration) override
    {
        configuration->setUserInsertable(true);
        configuration->setChildrenAllowed(true);
    }
    std::shared_ptr<ProgramNodeView> createView(std::shared_ptr<ViewApiProvider> api) override
    {
        if (!m_screen)
            return nullptr;
        // As with the installation's view, the parent widget owns the screen after buildUi, so the
        // shared pointer must not delete it.
        return std::shared_ptr<ProgramNodeView>(new FakeMoveView(std::move(api)), [](ProgramNodeView*) {});
    }
    std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider> api,
        std::shared_ptr<ProgramNodeView> view, std::shared_ptr<DataModel> model,
        std::shared_ptr<ProgramCreationContext>) override
    {
        if (!m_node)
            return nullptr;
        // For "NoScreen" the view is null, the cast passes the null on, and FakeMove works without
        // a screen.
        return std::make_shared<FakeMove>(api, std::dynamic_pointer_cast<FakeMoveView>(view), model);
    }

private:
    std::string m_id;
    bool m_screen;
    bool m_node;
};

// Registers one installation service and three program node services when the bundle starts.
class Activator : public cppmicroservices::BundleActivator
{
public:
    void Start(cppmicroservices::BundleContext context) override
    {
        // The map is reused: vendor and version are the same for all four registrations, and
        // "Name" is overwritten before each one.
        cppmicroservices::ServiceProperties properties{{"VendorName", std::string("tests")}, {"Version", 3}};
        properties["Name"] = std::string("FakeInstallation");
        context.RegisterService<InstallationNodeService>(std::make_shared<FakeInstallationService>(), properties);
        const struct
        {
            const char* name;
            bool screen;
            // The columns are the id, whether there is a screen and whether there is a node.
            // "IdentityOnly" has false twice, so both of its factory methods answer null.
            bool node;
        } types[] = {{"FakeMove", true, true}, {"NoScreen", false, true}, {"IdentityOnly", false, false}};
        for (const auto& type : types) {
            properties["Name"] = std::string(type.name);
            context.RegisterService<ProgramNodeService>(
                std::make_shared<FakeProgramService>(type.name, type.screen, type.node), properties);
        }
    }
    // Nothing to undo here: the framework unregisters a bundle's services when the bundle stops.
    void Stop(cppmicroservices::BundleContext) override { }
};

// Written by the setter and read by the getter below; null until the framework has set it. Being
// atomic, it can be read on one thread while another stores it.
std::atomic<cppmicroservices::BundleContextPrivate*> g_context{nullptr};

} // namespace

extern "C" {
// CppMicroServices finds these four functions by symbol name. They need C linkage and default
// visibility, and the ending after the last underscore has to match the bundle's name, or the
// lookup fails.
__attribute__((visibility("default"))) cppmicroservices::BundleActivator* _us_create_activator_fakeweld()
{
    return new Activator;
}
// Counterpart of the create function: the library that allocated the activator also frees it.
__attribute__((visibility("default"))) void _us_destroy_activator_fakeweld(cppmicroservices::BundleActivator* activator)
{
    delete activator;
}
__attribute__((visibility("default"))) cppmicroservices::BundleContextPrivate*
_us_get_bundle_context_instance_fakeweld()
{
    return g_context.load();
}
__attribute__((visibility("default"))) void _us_set_bundle_context_instance_fakeweld(
    cppmicroservices::BundleContextPrivate* context)
{
    g_context.store(context);
}
}
