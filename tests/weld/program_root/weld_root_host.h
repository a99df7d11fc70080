#pragma once

// The reference host with the welding installation, the weld program root
// and the weld pattern, for the root's and the pattern's tests. The point
// and weld-start node types can be stand-ins whose title and "defined" state
// a test sets (StandInPointService), so that numbering and tree cases do not
// depend on how those nodes work; the installation node is the real one and
// reaches for the controller's loopback ports, so these programs run one at
// a time.

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <velk_scope/memory_data_model.h>
#include <velk_scope/program_api.h>
#include <velk_scope/reference_host.h>
#include <velk_scope/script_text_writer.h>
#include <velk_scope/scripted_user_interaction.h>

#include "foundation/service_type_name.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "positioning/approach/approach_program_node_service.h"
#include "positioning/exit/exit_program_node_service.h"
#include "positioning/initial/initial_program_node_service.h"
#include "program_common/node_identity.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
#include "program_root/multi_weld/multi_weld_program_node_service.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_service.h"
#include "program_root/weld/weld_program_node_view.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"
#include "program_root/weld_patterns/weld_patterns_program_node_service.h"
#include "program_root/weld_patterns/weld_patterns_program_node_view.h"
#include "spot/spot/spot_program_node_service.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_service.h"

namespace root_test {

using namespace tesk::velk_scope;

// A node that only has a title and a "defined" state, both in its data model.
class StandInPoint : public ProgramNodeContribution
{
public:
    StandInPoint(std::shared_ptr<DataModel> model, std::string title)
        : m_model(std::move(model))
    {
        if (!m_model->isSet("title"))
            m_model->set("title", title);
    }
    void openView() override { }
    void closeView() override { }
    std::string getTitle() override { return m_model->get("title", std::string()); }
    bool isDefined() override { return m_model->get("defined", false); }
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
        writer->appendLine("-- " + getTitle());
        writer->writeChildren();
    }
    void setTitle(const std::string& title) { m_model->set("title", title); }
    void setDefined(bool defined) { m_model->set("defined", defined); }

private:
    std::shared_ptr<DataModel> m_model;
};

class StandInPointService : public ProgramNodeService
{
public:
    explicit StandInPointService(std::string title)
        : m_title(std::move(title))
    { }
    std::string getId() override { return m_title + "Node"; }
    std::string getTitle() override { return m_title; }
    std::string getIcon() override { return std::string(); }
    void configureContribution(std::shared_ptr<ProgramContributionConfiguration>) override { }
    std::shared_ptr<ProgramNodeView> createView(std::shared_ptr<ViewApiProvider>) override { return nullptr; }
    std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider>,
        std::shared_ptr<ProgramNodeView>, std::shared_ptr<DataModel> model,
        std::shared_ptr<ProgramCreationContext>) override
    {
        return std::make_shared<StandInPoint>(std::move(model), m_title);
    }

private:
    std::string m_title;
};

struct WeldRootHost
{
    // The safe point, approach, weld start and exit are stand-ins titled
    // "SafePoint_0", "Approach_0" and so on; the spot and multi-layer types
    // are the real ones.
    // `childTypes` false: none of the node types that the root and the
    // pattern create is registered.
    explicit WeldRootHost(bool childTypes = true)
    {
        host.setInstallationNodeService(serviceTypeName<WeldInstallationNodeService>(),
            std::make_shared<WeldInstallationNodeService>("/nonexistent/weld.so"));
        host.createInstallation();
        host.registerProgramNodeService(
            serviceTypeName<WeldProgramNodeService>(), std::make_shared<WeldProgramNodeService>());
        host.registerProgramNodeService(
            serviceTypeName<WeldPatternsProgramNodeService>(), std::make_shared<WeldPatternsProgramNodeService>());
        if (childTypes) {
            standIn<InitialProgramNodeService>("SafePoint_0");
            standIn<ApproachProgramNodeService>("Approach_0");
            standIn<WeldStartProgramNodeService>("Weldstart_0");
            standIn<ExitProgramNodeService>("Exit_0");
            real<SpotWeldProjectProgramNodeService>();
            real<SpotProgramNodeService>();
            real<MultiWeldProgramNodeService>();
        }
        host.setUserInteraction(std::make_shared<ScriptedUserInteraction>(host.keyboardManager()));
    }

    template <typename Service>
    void standIn(const std::string& title)
    {
        host.registerProgramNodeService(serviceTypeName<Service>(), std::make_shared<StandInPointService>(title));
    }

    template <typename Service>
    void real()
    {
        host.registerProgramNodeService(serviceTypeName<Service>(), std::make_shared<Service>());
    }

    std::shared_ptr<WeldInstallationNode> install() const
    {
        return std::dynamic_pointer_cast<WeldInstallationNode>(host.installationNode());
    }
    std::shared_ptr<UndoRedoManager> undo() const
    {
        return host.programApiProvider()->getProgramApi()->getUndoRedoManager();
    }
    std::shared_ptr<TreeNode> programRoot() const { return host.programModel()->getRootTreeNode(); }

    // A new weld root placed in the program, as the user inserts it.
    std::shared_ptr<WeldProgramNodeContribution> insertRoot()
    {
        auto node = host.programModel()->getProgramNodeFactory()->createUserProgramNode(
            serviceTypeName<WeldProgramNodeService>());
        rootTree = programRoot()->addChild(node);
        root = std::dynamic_pointer_cast<WeldProgramNodeContribution>(node->getProgramNodeContribution());
        return root;
    }

    static std::string title(const std::shared_ptr<TreeNode>& node)
    {
        const auto contribution = node->getProgramNode()->getProgramNodeContribution();
        return contribution ? contribution->getTitle() : std::string();
    }
    static std::vector<std::string> childTitles(const std::shared_ptr<TreeNode>& node)
    {
        std::vector<std::string> titles;
        for (const auto& child : node->getChildren())
            titles.push_back(title(child));
        return titles;
    }
    template <typename T>
    static std::shared_ptr<T> contributionAt(const std::shared_ptr<TreeNode>& node)
    {
        return std::dynamic_pointer_cast<T>(node->getProgramNode()->getProgramNodeContribution());
    }
    std::shared_ptr<TreeNode> rootChild(int position) const { return rootTree->getChildren().at(position); }

    // The root's own script lines (the installation's and the children's
    // lines around them are not included).
    std::vector<std::string> rootScript() const
    {
        auto writer = std::make_shared<ScriptTextWriter>();
        root->generateScript(writer);
        return writer->lines();
    }

    // The lines of a whole run, as the host writes them.
    std::vector<std::string> runScript()
    {
        std::vector<std::string> lines;
        std::istringstream text(host.generateScript());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    ReferenceHost host;
    std::shared_ptr<TreeNode> rootTree;
    std::shared_ptr<WeldProgramNodeContribution> root;
};

// A node screen placed in a container as the host places it.
template <typename View>
struct ScreenOf
{
    ScreenOf(WeldRootHost& fixture, const std::string& typeName, std::shared_ptr<ProgramNodeContribution> shown)
    {
        container.resize(900, 700);
        new QVBoxLayout(&container);
        provider = fixture.host.contributionProvider(typeName);
        view = dynamic_cast<View*>(fixture.host.programNodeView(typeName).get());
        view->buildUi(reinterpret_cast<long>(&container), provider);
        provider->setCurrent(std::move(shown));
    }

    template <typename T>
    T* w(const char* name) const
    {
        return view->template findChild<T*>(QString::fromLatin1(name));
    }

    // A picture of the screen for a person to look at; answers it too.
    QImage screenshot(const QString& name)
    {
        container.show();
        QApplication::processEvents();
        const QImage image = container.grab().toImage();
        const QString dir = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(dir + QStringLiteral("/%1.png").arg(name));
        }
        return image;
    }

    QWidget container;
    std::shared_ptr<CurrentContributionProvider<ProgramNodeContribution>> provider;
    View* view = nullptr;
};

// Whether a picture holds more than one colour.
inline bool hasContent(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace root_test
