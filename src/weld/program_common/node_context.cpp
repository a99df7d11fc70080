/*
 * Answers a node's questions about its surroundings by going from the API provider to the program
 * API, and from there to the model, the tree, the undo manager or the installation, with a null at
 * one step ending the walk as an empty answer. Questions about poses and coordinate systems go to
 * the weld root found above the node. Those calls and node creation run through ControllerCall, so
 * a standard exception becomes an empty result and a log line.
 */
#include "program_common/node_context.h"

#include <QDebug>

#include <velk_scope/program_model.h>
#include <velk_scope/program_node_factory.h>

#include "foundation/service_type_name.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "program_common/controller_call.h"
#include "program_common/node_numbering.h"
#include "program_common/weld_root_poses.h"

NodeContext::NodeContext(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, tesk::velk_scope::ProgramNodeContribution* self)
    : m_api(std::move(api))
    , m_self(self)
{ }

std::shared_ptr<tesk::velk_scope::ProgramApi> NodeContext::programApi() const
{
    return m_api ? m_api->getProgramApi() : nullptr;
}

std::shared_ptr<tesk::velk_scope::UndoRedoManager> NodeContext::undoManager() const
{
    const auto api = programApi();
    return api ? api->getUndoRedoManager() : nullptr;
}

NodeContext::TreeNodePtr NodeContext::treeNode() const
{
    const auto api = programApi();
    const auto model = api ? api->getProgramModel() : nullptr;
    // The tree node is found by the contribution's own pointer, so the contribution must outlive
    // this context.
    return model ? model->getTreeNode(m_self) : nullptr;
}

NodeContext::TreeNodePtr NodeContext::parentTreeNode() const
{
    const auto own = treeNode();
    return own ? own->getParent() : nullptr;
}

QStringList NodeContext::siblingTitlesNaming(const std::string& kind) const
{
    QStringList titles;
    const auto parent = parentTreeNode();
    if (!parent)
        return titles;
    for (const auto& child : parent->getChildren()) {
        // The match is on the title alone, so a child of another type whose title names the kind
        // is listed too.
        const std::string title = NodeNumbering::titleOf(child);
        if (NodeNumbering::titleNamesKind(title, kind))
            titles << QString::fromStdString(title);
    }
    return titles;
}

std::shared_ptr<WeldRootPoses> NodeContext::weldRoot() const
{
    return above<WeldRootPoses>();
}

std::shared_ptr<WeldInstallationNode> NodeContext::installation() const
{
    const auto api = programApi();
    if (!api)
        return nullptr;
    // The cast also gives null when the host answers with an installation node of another type.
    return std::dynamic_pointer_cast<WeldInstallationNode>(
        api->getInstallationNode(serviceTypeName<WeldInstallationNodeService>()));
}

void NodeContext::record(const std::string& action, std::function<void()> change) const
{
    // The change must hold a callable: run directly, an empty std::function throws.
    if (const auto undo = undoManager())
        undo->recordChanges(action, std::move(change));
    else
        change();
}

std::shared_ptr<tesk::velk_scope::ProgramNode> NodeContext::createNode(NodeKind kind) const
{
    const std::string serviceTypeName = serviceTypeNameOf(kind);
    const auto api = programApi();
    const auto model = api ? api->getProgramModel() : nullptr;
    const auto factory = model ? model->getProgramNodeFactory() : nullptr;
    if (!factory)
        return nullptr;
    // Capturing by reference is sound here because orElse runs the call before it returns.
    return ControllerCall::orElse(QStringLiteral("making a %1 node").arg(QString::fromStdString(serviceTypeName)),
        std::shared_ptr<tesk::velk_scope::ProgramNode>(),
        [&] { return factory->createUserProgramNode(serviceTypeName); });
}

std::vector<double> NodeContext::runningPose(const std::string& inverse, const std::vector<double>& pose) const
{
    const auto root = weldRoot();
    // The title is read before the root is checked, since both the warning and the failure text
    // name the node by it.
    const QString title = QString::fromStdString(m_self->getTitle());
    if (!root) {
        qWarning().noquote() << "{weld} no weld program root above" << title << ": no target to move to";
        return {};
    }
    return ControllerCall::orElse(QStringLiteral("running pose of %1").arg(title), std::vector<double>(),
        [&] { return root->getRunningPose(QString::fromStdString(inverse), pose); });
}

std::vector<double> NodeContext::runningJoints(
    const std::string& inverse, const std::vector<double>& pose, const std::vector<double>& joints) const
{
    const auto root = weldRoot();
    const QString title = QString::fromStdString(m_self->getTitle());
    if (!root) {
        qWarning().noquote() << "{weld} no weld program root above" << title << ": no target to move to";
        return {};
    }
    // An empty result stands for a missing root as well as a failed calculation, so callers must
    // test for it before using the joints.
    return ControllerCall::orElse(QStringLiteral("running joints of %1").arg(title), std::vector<double>(),
        [&] { return root->getRunningJointPositions(QString::fromStdString(inverse), pose, joints); });
}

NodeContext::TeachingFrame NodeContext::frameForTeaching(const std::string& point) const
{
    const QString name = QString::fromStdString(point);
    const auto root = weldRoot();
    if (!root) {
        qWarning().noquote() << "{weld}" << name
                             << "taught outside a weld program: its coordinate system is left as it was";
        // The default frame counts as placed and carries no inverse, so teach() answers true and
        // leaves the stored text alone.
        return {};
    }
    // A call that throws gives an empty text, so the check below treats it like a controller that
    // answered with nothing.
    const QString inverse = ControllerCall::orElse(QStringLiteral("the coordinate system of %1").arg(name), QString(),
        [&] { return root->obtainTheInverseCoordinateSystem(); });
    // An empty inverse is refused only under a user feature; without one it is accepted and the
    // point counts as placed.
    if (inverse.isEmpty() && root->usesUserFeature()) {
        qWarning().noquote() << "{weld}" << name << "is not defined: its feature's coordinate system is unknown";
        return {false, std::nullopt};
    }
    // The inverse is set here even when its text is empty, so teach() overwrites what the point
    // stored before, unlike the two returns above.
    return {true, inverse.toStdString()};
}
