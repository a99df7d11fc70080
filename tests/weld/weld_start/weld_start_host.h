/*
 * Builds a small weld program in memory and hands out its nodes, so that a test can set fields and
 * read back the script or the screen. The constructor registers the services by type name, the row
 * setters fill the installation's tables, and buildPattern creates the tree and keeps pointers to
 * its nodes, which are null until then. Rows a new weld start should take as its default go in
 * before buildPattern. From there scriptOf gives one node's lines, runScript the whole program's,
 * and ScreenOf shows a node in its real view.
 */
#pragma once

// The reference host with the welding installation, a weld program root and
// one weld pattern whose weld start, seam segments, weld-parameters and
// multi-layer nodes are the real ones; the safe, approach and exit points
// are stand-ins with a title. The installation
// node is the real one and reaches for the controller's loopback ports, so
// these programs run one at a time.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <velk_scope/current_contribution_provider.h>
#include <velk_scope/program_api.h>
#include <velk_scope/reference_host.h>
#include <velk_scope/script_text_writer.h>
#include <velk_scope/scripted_user_interaction.h>

#include "foundation/service_type_name.h"
#include "installation/process_rows/process_parameter_rows.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "positioning/approach/approach_program_node_service.h"
#include "positioning/exit/exit_program_node_service.h"
#include "positioning/initial/initial_program_node_service.h"
#include "program_common/node_identity.h"
#include "program_common/welder_form_script.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
#include "program_root/multi_weld/multi_weld_program_node_service.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_service.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"
#include "program_root/weld_patterns/weld_patterns_program_node_service.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/bind/bind_program_node_service.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/circular/circular_program_node_service.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/linear/linear_program_node_service.h"
#include "spot/spot/spot_program_node_service.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_service.h"

namespace weldstart_test {

using namespace tesk::velk_scope;
using CraftParam = weld_common_datatype::weld_node_management::CraftParam;

// A node that has only a title, kept in its data model: the safe, approach
// and exit points, whose own lines these tests leave out.
class StandInNode : public ProgramNodeContribution
{
public:
    StandInNode(std::shared_ptr<DataModel> model, const std::string& title)
        : m_model(std::move(model))
    {
        // A title already in the data model is kept, so a node made from a filled model does not
        // fall back to the service's title.
        if (!m_model->isSet("title"))
            m_model->set("title", title);
    }
    void openView() override { }
    void closeView() override { }
    std::string getTitle() override { return m_model->get("title", std::string()); }
    bool isDefined() override { return true; }
    // Writes its title as a script comment, which marks the node's place in a whole program
    // without adding a command, and then passes on to its children so that none are lost.
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
        writer->appendLine("-- " + getTitle());
        writer->writeChildren();
    }
    void setTitle(const std::string& title) { m_model->set("title", title); }

private:
    std::shared_ptr<DataModel> m_model;
};

// One string serves as the service's id, its title and the first title of its nodes. What the
// pattern looks it up by is the type name used at registration.
class StandInService : public ProgramNodeService
{
public:
    explicit StandInService(std::string title)
        : m_title(std::move(title))
    { }
    std::string getId() override { return m_title; }
    std::string getTitle() override { return m_title; }
    std::string getIcon() override { return std::string(); }
    void configureContribution(std::shared_ptr<ProgramContributionConfiguration>) override { }
    std::shared_ptr<ProgramNodeView> createView(std::shared_ptr<ViewApiProvider>) override { return nullptr; }
    std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider>,
        std::shared_ptr<ProgramNodeView>, std::shared_ptr<DataModel> model,
        std::shared_ptr<ProgramCreationContext>) override
    {
        // The model is handed over to the node, but the title is copied, as the service needs it
        // for the next node it creates.
        return std::make_shared<StandInNode>(std::move(model), m_title);
    }

private:
    std::string m_title;
};

// An arc process row with set-point, end values and end time, at the
// speed a new row of the process table has (a row at 0 mm/s is refused).
inline CraftParam arcRow(int id, double current, double voltage, double offCurrent, double offVoltage, double endTime)
{
    // Fields that are not set here keep the defaults of CraftParam.
    CraftParam row;
    row.id = id;
    row.craft_speed = 10;
    row.craft_current = current;
    row.craft_voltage = voltage;
    row.craft_off_current = offCurrent;
    row.craft_off_voltage = offVoltage;
    row.craft_arc_extinguishing_time = endTime;
    return row;
}

inline CraftParam laserRow(int id, double power, double frequency, int rampMs, int fallMs)
{
    CraftParam row;
    row.id = id;
    row.craft_speed = 10;
    row.craft_power = power;
    row.craft_las_frequency = frequency;
    // Both times are whole milliseconds in 16 bits, so they have to lie between 0 and 65535; 70000
    // would wrap to 4464.
    row.craft_ramp_time = static_cast<uint16_t>(rampMs);
    row.craft_slow_descent_time = static_cast<uint16_t>(fallMs);
    return row;
}

// The fixture the tests build on. Everything is public, because tests change node fields directly
// between building the program and reading its script.
struct WeldStartHost
{
    WeldStartHost()
    {
        // The installation's service has to be known before createInstallation can make the node
        // from it, and the services below before buildPattern asks the factory for nodes by type
        // name.
        host.setInstallationNodeService(serviceTypeName<WeldInstallationNodeService>(),
            std::make_shared<WeldInstallationNodeService>("/nonexistent/weld.so"));
        host.createInstallation();
        real<WeldProgramNodeService>();
        real<WeldPatternsProgramNodeService>();
        real<WeldStartProgramNodeService>();
        real<WeldParametersProgramNodeService>();
        real<MultiWeldProgramNodeService>();
        standIn<InitialProgramNodeService>("SafePoint_0");
        standIn<ApproachProgramNodeService>("Approach_0");
        standIn<ExitProgramNodeService>("Exit_0");
        real<LinearProgramNodeService>();
        real<CircularProgramNodeService>();
        real<SpotProgramNodeService>();
        real<BindProgramNodeService>();
        interaction = std::make_shared<ScriptedUserInteraction>(host.keyboardManager());
        host.setUserInteraction(interaction);
    }

    template <typename Service>
    void standIn(const std::string& title)
    {
        host.registerProgramNodeService(serviceTypeName<Service>(), std::make_shared<StandInService>(title));
    }
    template <typename Service>
    void real()
    {
        host.registerProgramNodeService(serviceTypeName<Service>(), std::make_shared<Service>());
    }

    // Looks the node up on each call and casts it; the result is null if the host holds no node of
    // this type.
    std::shared_ptr<WeldInstallationNode> install() const
    {
        return std::dynamic_pointer_cast<WeldInstallationNode>(host.installationNode());
    }
    std::shared_ptr<UndoRedoManager> undo() const
    {
        return host.programApiProvider()->getProgramApi()->getUndoRedoManager();
    }
    std::shared_ptr<ProgramNodeFactory> factory() const { return host.programModel()->getProgramNodeFactory(); }

    // Arc rows in the installation, the first becoming the default row.
    void setArcRows(const std::vector<CraftParam>& rows)
    {
        // Texts and ids are parallel lists: the text at a position belongs to the id at the same
        // position, so both are always replaced together.
        std::vector<std::string> texts;
        std::vector<int> ids;
        for (const auto& row : rows) {
            texts.push_back(ProcessParameterRows::formatArc(row));
            ids.push_back(row.id);
        }
        install()->processParameters = texts;
        install()->processParameterId = ids;
        // An empty list clears the table but leaves the default id as it was.
        if (!ids.empty())
            install()->defaultId = ids.front();
    }
    // Laser texts have a list of their own, but the ids share processParameterId with the arc rows
    // and replace them. The default id is not touched, so a node created earlier finds its laser
    // row only if that row has the id it already holds.
    void setLaserRows(const std::vector<CraftParam>& rows)
    {
        std::vector<std::string> texts;
        std::vector<int> ids;
        for (const auto& row : rows) {
            texts.push_back(ProcessParameterRows::formatLaser(row));
            ids.push_back(row.id);
        }
        install()->lasProcessParameters = texts;
        install()->processParameterId = ids;
    }

    // A weld root holding one weld pattern: approach, weld start, exit. The
    // root's dry run is switched off so that arc lines are written.
    void buildPattern()
    {
        auto rootNode = factory()->createUserProgramNode(serviceTypeName<WeldProgramNodeService>());
        rootTree = host.programModel()->getRootTreeNode()->addChild(rootNode);
        root = std::dynamic_pointer_cast<WeldProgramNodeContribution>(rootNode->getProgramNodeContribution());
        root->weldImitateRun = false;
        auto patternNode = factory()->createUserProgramNode(serviceTypeName<WeldPatternsProgramNodeService>());
        patternTree = rootTree->addChild(patternNode);
        pattern
            = std::dynamic_pointer_cast<WeldPatternsProgramNodeContribution>(patternNode->getProgramNodeContribution());
        // The pattern's children are there once it is in the tree; the weld start is found among
        // them by its contribution's type, not by its position or title.
        for (const auto& child : patternTree->getChildren()) {
            if (auto start = contributionOf<WeldStartProgramNodeContribution>(child)) {
                weldStart = start;
                weldStartTree = child;
            }
        }
    }

    // A further node placed as the last child of `parent`.
    std::shared_ptr<TreeNode> add(const std::shared_ptr<TreeNode>& parent, const std::string& typeName)
    {
        return parent->addChild(factory()->createUserProgramNode(typeName));
    }
    // For tests in which the order of the children matters, since add can only append.
    std::shared_ptr<TreeNode> addBefore(
        const std::shared_ptr<TreeNode>& parent, const std::shared_ptr<TreeNode>& sibling, const std::string& typeName)
    {
        return parent->insertChildBefore(sibling, factory()->createUserProgramNode(typeName));
    }

    // Gives null for a null node, for a tree node without a program node and for a contribution of
    // another type, so a caller can try it on each child and keep what fits.
    template <typename T>
    static std::shared_ptr<T> contributionOf(const std::shared_ptr<TreeNode>& node)
    {
        auto programNode = node ? node->getProgramNode() : nullptr;
        return programNode ? std::dynamic_pointer_cast<T>(programNode->getProgramNodeContribution()) : nullptr;
    }

    // The node's own lines, without its children.
    static std::vector<std::string> scriptOf(ProgramNodeContribution& node)
    {
        auto writer = std::make_shared<ScriptTextWriter>();
        node.generateScript(writer);
        return writer->lines();
    }

    // The whole program as the host writes it, where scriptOf asks a single node.
    std::string runScript() { return host.generateScript(); }

    // Declared first and so destroyed last: the node pointers below are released while the host
    // still exists.
    ReferenceHost host;
    std::shared_ptr<ScriptedUserInteraction> interaction;
    std::shared_ptr<TreeNode> rootTree;
    std::shared_ptr<WeldProgramNodeContribution> root;
    std::shared_ptr<TreeNode> patternTree;
    std::shared_ptr<WeldPatternsProgramNodeContribution> pattern;
    std::shared_ptr<TreeNode> weldStartTree;
    std::shared_ptr<WeldStartProgramNodeContribution> weldStart;
};

// A node screen placed in a container as the host places it.
template <typename View>
struct ScreenOf
{
    ScreenOf(WeldStartHost& fixture, const std::string& typeName, std::shared_ptr<ProgramNodeContribution> shown)
    {
        container.resize(900, 700);
        // Given the container as parent, the layout installs itself there and is deleted with it.
        new QVBoxLayout(&container);
        provider = fixture.host.contributionProvider(typeName);
        view = dynamic_cast<View*>(fixture.host.programNodeView(typeName).get());
        // The parent widget is passed as a number holding its address. The cast above gives null
        // if the registered view is not a View, so the type name and the template argument must
        // belong together.
        view->buildUi(reinterpret_cast<long>(&container), provider);
        // The node has to be current before openView, as the view reaches its node through the
        // provider.
        provider->setCurrent(shown);
        shown->openView();
    }

    // Finds a widget by its object name; the result is null if no child has that name or if it is
    // of another type than T.
    template <typename T>
    T* w(const char* name) const
    {
        return view->template findChild<T*>(QString::fromLatin1(name));
    }

    // A picture of the screen, saved for a person to look at.
    QImage screenshot(const QString& name)
    {
        // The pending show, layout and paint events have to run before the grab, or the picture
        // could miss what they still have to draw.
        container.show();
        QApplication::processEvents();
        const QImage image = container.grab().toImage();
        const QString dir = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
        // The file is written only if the variable names a folder, which is created when needed.
        // The image is returned either way, so a test can check it without leaving files behind.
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

// True as soon as one sampled pixel differs from the top left one, so a screen in a single colour
// counts as empty. Only every third pixel in each direction is read, at most 300 by 234 for a 900
// by 700 picture, so a lone mark one or two pixels wide can be missed.
inline bool hasContent(const QImage& image)
{
    // A null image has no pixel to compare with, so it is answered before the first read.
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace weldstart_test
