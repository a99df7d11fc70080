// A small plug-in bundle for the pendant's tests. Its node types behave in a
// known way, so that the tests see what the pendant does with them:
//   "FakeMove"     a node with a screen, an undoable edit and one script line;
//   "NoScreen"     a node whose service gives a contribution but no screen;
//   "IdentityOnly" a service that gives neither, like a node type not built yet.

#include <cppmicroservices/bundle_activator.h>
#include <cppmicroservices/bundle_context.h>
#include <velk_scope/installation_node_service.h>
#include <velk_scope/program_api.h>
#include <velk_scope/program_node_service.h>
#include <velk_scope/undo_redo_manager.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include <atomic>
#include <string>

namespace {

using namespace tesk::velk_scope;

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
        containerOf(parent)->layout()->addWidget(this);
    }
};

class FakeInstallation : public InstallationNodeContribution
{
public:
    FakeInstallation(std::shared_ptr<FakeInstallationView> view, std::shared_ptr<DataModel> model)
        : m_view(std::move(view))
        , m_model(std::move(model))
    {
    }
    void openView() override
    {
        const int opened = m_model->get("opened", 0) + 1;
        m_model->set("opened", opened);
        if (m_view)
            m_view->setText(QStringLiteral("Fake installation, opened %1 times").arg(opened));
    }
    void closeView() override {}
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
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
    void configureContribution(std::shared_ptr<InstallationContributionConfiguration>) override {}
    std::shared_ptr<InstallationNodeView> createView(std::shared_ptr<ViewApiProvider>) override
    {
        // The host's widget tree owns the screen.
        return std::shared_ptr<InstallationNodeView>(new FakeInstallationView, [](InstallationNodeView*) {});
    }
    std::shared_ptr<InstallationNodeContribution> createInstallationNode(std::shared_ptr<InstallationApiProvider>,
                                                                         std::shared_ptr<InstallationNodeView> view,
                                                                         std::shared_ptr<DataModel> model,
                                                                         std::shared_ptr<InstallationCreationContext>) override
    {
        return std::make_shared<FakeInstallation>(std::dynamic_pointer_cast<FakeInstallationView>(view), model);
    }
};

// --- program nodes ----------------------------------------------------------

class FakeMove;

class FakeMoveView : public QWidget, public ProgramNodeView
{
public:
    FakeMoveView()
    {
        setObjectName(QStringLiteral("fake_move_view"));
        auto* layout = new QVBoxLayout(this);
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("lbl_count"));
        auto* increment = new QPushButton(QStringLiteral("Increment"), this);
        increment->setObjectName(QStringLiteral("pbn_increment"));
        layout->addWidget(m_count);
        layout->addWidget(increment);
        QObject::connect(increment, &QPushButton::clicked, [this] { onIncrement(); });
    }
    void buildUi(long parent, std::shared_ptr<ContributionProvider<ProgramNodeContribution>> provider) override
    {
        m_provider = std::move(provider);
        containerOf(parent)->layout()->addWidget(this);
    }
    void showCount(int count, int opened)
    {
        m_count->setText(QStringLiteral("count %1").arg(count));
        setProperty("opened", opened);
    }

private:
    void onIncrement();

    QLabel* m_count = nullptr;
    std::shared_ptr<ContributionProvider<ProgramNodeContribution>> m_provider;
};

class FakeMove : public ProgramNodeContribution
{
public:
    FakeMove(std::shared_ptr<ProgramApiProvider> api, std::shared_ptr<FakeMoveView> view,
             std::shared_ptr<DataModel> model)
        : m_api(std::move(api))
        , m_view(std::move(view))
        , m_model(std::move(model))
    {
    }
    void openView() override
    {
        ++m_opened;
        if (m_view)
            m_view->showCount(count(), m_opened);
    }
    void closeView() override {}
    std::string getTitle() override { return "Fake move " + std::to_string(count()); }
    bool isDefined() override { return true; }
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
        writer->appendLine("fake_move(" + std::to_string(count()) + ")");
        writer->writeChildren();
    }
    void increment()
    {
        m_api->getProgramApi()->getUndoRedoManager()->recordChanges("increment",
                                                                    [this] { m_model->set("count", count() + 1); });
        openView();
    }
    int count() const { return m_model->get("count", 0); }

private:
    std::shared_ptr<ProgramApiProvider> m_api;
    std::shared_ptr<FakeMoveView> m_view;
    std::shared_ptr<DataModel> m_model;
    int m_opened = 0;
};

void FakeMoveView::onIncrement()
{
    if (auto* node = dynamic_cast<FakeMove*>(m_provider ? m_provider->get() : nullptr))
        node->increment();
}

class FakeProgramService : public ProgramNodeService
{
public:
    FakeProgramService(std::string id, bool screen, bool node)
        : m_id(std::move(id))
        , m_screen(screen)
        , m_node(node)
    {
    }
    std::string getId() override { return m_id; }
    std::string getTitle() override { return m_id + " title"; }
    std::string getIcon() override { return std::string(); }
    void configureContribution(std::shared_ptr<ProgramContributionConfiguration> configuration) override
    {
        configuration->setUserInsertable(true);
        configuration->setChildrenAllowed(true);
    }
    std::shared_ptr<ProgramNodeView> createView(std::shared_ptr<ViewApiProvider>) override
    {
        if (!m_screen)
            return nullptr;
        return std::shared_ptr<ProgramNodeView>(new FakeMoveView, [](ProgramNodeView*) {});
    }
    std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider> api,
                                                        std::shared_ptr<ProgramNodeView> view,
                                                        std::shared_ptr<DataModel> model,
                                                        std::shared_ptr<ProgramCreationContext>) override
    {
        if (!m_node)
            return nullptr;
        return std::make_shared<FakeMove>(api, std::dynamic_pointer_cast<FakeMoveView>(view), model);
    }

private:
    std::string m_id;
    bool m_screen;
    bool m_node;
};

class Activator : public cppmicroservices::BundleActivator
{
public:
    void Start(cppmicroservices::BundleContext context) override
    {
        cppmicroservices::ServiceProperties properties{{"VendorName", std::string("tests")}, {"Version", 3}};
        properties["Name"] = std::string("FakeInstallation");
        context.RegisterService<InstallationNodeService>(std::make_shared<FakeInstallationService>(), properties);
        const struct {
            const char* name;
            bool screen;
            bool node;
        } types[] = {{"FakeMove", true, true}, {"NoScreen", false, true}, {"IdentityOnly", false, false}};
        for (const auto& type : types) {
            properties["Name"] = std::string(type.name);
            context.RegisterService<ProgramNodeService>(
                std::make_shared<FakeProgramService>(type.name, type.screen, type.node), properties);
        }
    }
    void Stop(cppmicroservices::BundleContext) override {}
};

std::atomic<cppmicroservices::BundleContextPrivate*> g_context{nullptr};

} // namespace

extern "C" {
__attribute__((visibility("default"))) cppmicroservices::BundleActivator* _us_create_activator_fakeweld()
{
    return new Activator;
}
__attribute__((visibility("default"))) void _us_destroy_activator_fakeweld(cppmicroservices::BundleActivator* activator)
{
    delete activator;
}
__attribute__((visibility("default"))) cppmicroservices::BundleContextPrivate* _us_get_bundle_context_instance_fakeweld()
{
    return g_context.load();
}
__attribute__((visibility("default"))) void _us_set_bundle_context_instance_fakeweld(
    cppmicroservices::BundleContextPrivate* context)
{
    g_context.store(context);
}
}
