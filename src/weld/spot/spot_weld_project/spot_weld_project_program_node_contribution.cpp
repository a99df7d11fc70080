/*
 * Holds the standard weld values of a group of spot points and reports which numbers its children
 * carry. The constructor ties the attributes to the data model, and for a newly created project it
 * also copies the installation's process values and adds a first spot point. Later edits from the
 * screen go through setters that write inside a recorded undo step, while rename writes directly.
 * Child numbers are not kept up to date as the tree changes: each query reads the direct children
 * again.
 */
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"

#include <QDebug>
#include <QObject>

#include <velk_scope/program_model.h>

#include "foundation/shown_text.h"
#include "foundation/weld_node_manage.h"
#include "foundation/weldmanagementfactory.h"
#include "installation/weld_installation_node.h"
#include "program_common/node_identity.h"
#include "program_common/node_numbering.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_view.h"

using weld_common_datatype::weld_node_management::WeldNodeType;
using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;

SpotWeldProjectProgramNodeContribution::SpotWeldProjectProgramNodeContribution(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<SpotWeldProjectProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_model(model)
    , m_context(std::move(context))
    , m_view(std::move(view))
    // The ranges the project screen's fields take; the set-points are judged
    // by the welder they go to.
    , standardSpotTime("standardSpotTime", 1.0, model, KeyRule::between(0, 10))
    , standardSpotVoltage("standardSpotVoltage", 1.4, model, KeyRule::setPoint())
    , standardSpotCurrent("standardSpotCurrent", 10.0, model, KeyRule::setPoint())
    , standardLaserSpotTime("standardLaserSpotTime", 1.0, model, KeyRule::between(0, 10))
    , standardLaserPeakPower("standardLaserPeakPower", 10.0, model, KeyRule::setPoint())
    , standardLaserScanningFrequency("standardLaserScanningFrequency", 1.0, model, KeyRule::setPoint())
    , nodeGussNumberName("nodeGussNumberName", 0, model, KeyRule::nodeNumber())
    , nodeName("nodeName", "SpotWeldProject_0", model)
    , nodeBasicName("nodeBasicName", "SpotWeldProject", model)
    , m_namedByUser(NodeIdentity::kNamedByUserKey, false, model)
{
    // Must precede addSpotNode below, which reaches the tree through this pointer.
    m_ownTreeNode = m_node.treeNode();

    // Only a new project is seeded. One created in any other way keeps what its data model holds,
    // so values the user has set are not replaced.
    if (m_context && m_context->getNodeCreationType() == tesk::velk_scope::ProgramCreationContext::NEW) {
        standardSpotTime = 1.0;
        standardLaserSpotTime = 1.0;
        // Without an installation the set-points are not seeded and no first spot is added; the
        // two times above are set either way.
        if (const auto install = getInstallNode()) {
            // The process values of the installation, as the welder takes them.
            standardSpotCurrent = double(install->giveCurrentParam);
            standardSpotVoltage = double(install->giveVoltageParam);
            standardLaserPeakPower = double(install->peakPowerNumberParam);
            standardLaserScanningFrequency = double(install->scanningFrequencyNumberParam);
            // Comes after the seeding, so the standard values are in place before the spot point
            // is created.
            addSpotNode();
        }
    }

    m_manage = WeldManagementFactory::getWeldManageInstance()->createWeldNodeManage();
    // Set again on each construction, so the base name follows the language now in use.
    nodeBasicName = QObject::tr("SpotWeldProject").toStdString();
    // Rebuilds the name from base name and number: number 3 gives "SpotWeldProject_3" when the
    // base name is untranslated. A name the user chose is left alone.
    if (!m_namedByUser)
        nodeName = std::string(nodeBasicName) + "_" + std::to_string(short(nodeGussNumberName));
}

SpotWeldProjectProgramNodeContribution::~SpotWeldProjectProgramNodeContribution() = default;

std::string SpotWeldProjectProgramNodeContribution::getTitle()
{
    return ShownText::of(nodeName);
}

void SpotWeldProjectProgramNodeContribution::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    writer->writeChildren();
}

void SpotWeldProjectProgramNodeContribution::setSpotTime(WelderType type, const double& value)
{
    // The value is captured by copy, so the action does not depend on the caller's reference. The
    // type picks the attribute: setSpotTime(LASER_WELDING, 2.5) writes 2.5 to
    // standardLaserSpotTime and leaves standardSpotTime as it was.
    m_node.record("set_spot_time", [this, type, value] {
        if (type == ARC_WELDING)
            standardSpotTime = value;
        else if (type == LASER_WELDING)
            standardLaserSpotTime = value;
    });
}

void SpotWeldProjectProgramNodeContribution::setSpotVoltage(WelderType type, const double& value)
{
    // Voltage exists for arc only. The type is tested inside the action, which is why a laser call
    // still records a step.
    m_node.record("set_spot_voltage", [this, type, value] {
        if (type == ARC_WELDING)
            standardSpotVoltage = value;
    });
}

void SpotWeldProjectProgramNodeContribution::setSpotCurrent(WelderType type, const double& value)
{
    m_node.record("set_spot_current", [this, type, value] {
        if (type == ARC_WELDING)
            standardSpotCurrent = value;
    });
}

void SpotWeldProjectProgramNodeContribution::setSpotPeakPower(WelderType type, const double& value)
{
    // The mirror case of voltage and current: only a laser call writes.
    m_node.record("set_spot_peak_power", [this, type, value] {
        if (type == LASER_WELDING)
            standardLaserPeakPower = value;
    });
}

void SpotWeldProjectProgramNodeContribution::setSpotScanningFrequency(WelderType type, const double& value)
{
    m_node.record("set_spot_scanning_frequence", [this, type, value] {
        if (type == LASER_WELDING)
            standardLaserScanningFrequency = value;
    });
}

void SpotWeldProjectProgramNodeContribution::rename(const std::string& name)
{
    // Name and flag belong together. With the flag still false, the constructor would replace the
    // name with base name and number at the next load.
    nodeName = name;
    m_namedByUser = true;
}

std::shared_ptr<WeldInstallationNode> SpotWeldProjectProgramNodeContribution::getInstallNode() const
{
    return m_node.installation();
}

std::shared_ptr<tesk::velk_scope::TreeNode> SpotWeldProjectProgramNodeContribution::getWeldPatternRoot() const
{
    // Falls back to asking again if the host had no tree node to give during construction. The
    // result can still be null, so callers test it.
    return m_ownTreeNode ? m_ownTreeNode : m_node.treeNode();
}

std::shared_ptr<tesk::velk_scope::TreeNode> SpotWeldProjectProgramNodeContribution::getWeldTreeNode() const
{
    const auto own = getWeldPatternRoot();
    return own ? own->getParent() : nullptr;
}

void SpotWeldProjectProgramNodeContribution::addSpotNode()
{
    const auto own = getWeldPatternRoot();
    // The spot is created only when there is a parent to hold it, so no detached node is left
    // behind. A failed creation takes the same warning path.
    const auto spot = own ? m_node.createNode(NodeKind::Spot) : nullptr;
    if (!spot) {
        qWarning() << "{weld} the spot-weld project has no place in the program tree: no spot point added";
        return;
    }
    own->addChild(spot);
}

void SpotWeldProjectProgramNodeContribution::updateCurrentNodeChildren()
{
    // Cleared before the early return, so a project without a tree node reports no children rather
    // than those of the last call.
    m_children.clear();
    const auto own = getWeldPatternRoot();
    if (!own)
        return;
    const auto children = own->getChildren();
    weld_common_datatype::weld_node_management::WeldNodeManage names;
    for (const WeldNodeType kind : {WeldNodeType::SPOT_NODE, WeldNodeType::TRANSITION_NODE}) {
        const std::string displayName = names.getWeldNodeInformationPtr(kind)->displayName;
        for (const auto& child : children) {
            // Passing one child at a time ties the number to that child, and an empty list means
            // its title does not carry this display name. Spots numbered 1 and 2 become two
            // entries under the same key, hence the multimap.
            const QList<short> number = NodeNumbering::numbersOf({child}, displayName);
            if (!number.isEmpty())
                m_children.insert(displayName, number.front());
        }
    }
}

QMultiMap<std::string, short> SpotWeldProjectProgramNodeContribution::getCurrentNodeChildrenNameInformation()
{
    updateCurrentNodeChildren();
    return m_children;
}

QList<short> SpotWeldProjectProgramNodeContribution::getExistAllNumberNameByBasicName(std::string displayName)
{
    QList<short> numbers;
    const auto children = getCurrentNodeChildrenNameInformation();
    // Equal keys lie next to each other in a QMultiMap, so the loop can stop at the first
    // different key. Within a key the latest insertion comes first: children numbered 1, 2, 2 are
    // visited as 2, 2, 1 and give the list 2, 1. Callers must not expect ascending order.
    for (auto it = children.constFind(displayName); it != children.cend() && it.key() == displayName; ++it) {
        if (!numbers.contains(it.value()))
            numbers.append(it.value());
    }
    return numbers;
}

SpotStandardValues::Values SpotWeldProjectProgramNodeContribution::standardSpotValues(WelderType type) const
{
    // The order is time first, then the two set-points: peak power and scanning frequency for
    // laser, current and voltage for arc. Any type other than laser gets the arc values.
    if (type == weld_common_datatype::welder::LASER_WELDING)
        return {standardLaserSpotTime, standardLaserPeakPower, standardLaserScanningFrequency};
    return {standardSpotTime, standardSpotCurrent, standardSpotVoltage};
}
