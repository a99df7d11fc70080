// How the weld program root builds, clears and reads the tree below it:
// safe point, weld patterns and spot-weld projects.

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

#include <velk_scope/waypoint.h>

#include "foundation/name_increase.h"
#include "positioning/initial/initial_program_node_contribution.h"
#include "program_common/node_identity.h"
#include "program_common/node_numbering.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

namespace {

// Creates the children of the weld root, numbers them, and answers questions about them by walking
// the live tree. Numbers for new nodes come from the titles or numbers of the children already
// there, so they are worked out before the new node is added. The current weld pattern is the
// newest entry in m_pointedPatterns whose node is still in the tree; the teach flags are stored
// with that entry, and the lookups of the pattern and its weld start go through it. Children are
// recognised partly by title and partly by contribution type, depending on the method.
std::string displayName(const char* source)
{
    return QCoreApplication::translate("QObject", source).toStdString();
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> contributionOf(
    const std::shared_ptr<tesk::velk_scope::TreeNode>& tree)
{
    const auto node = tree ? tree->getProgramNode() : nullptr;
    return node ? node->getProgramNodeContribution() : nullptr;
}

std::string titleOf(const std::shared_ptr<tesk::velk_scope::TreeNode>& tree)
{
    const auto contribution = contributionOf(tree);
    return contribution ? contribution->getTitle() : std::string();
}

// The number at the end of a name made by NameIncrease::createName.
short numberAfterLastUnderscore(const QString& name)
{
    // A name without a readable number counts as 0.
    return NodeNumbering::numberInTitle(name.toStdString()).value_or(0);
}

} // namespace

// Takes any position, including the -1 that a failed search returns, and answers null for it. With
// two children, positions 0 and 1 give a node and position 2 gives null.
std::shared_ptr<tesk::velk_scope::TreeNode> WeldProgramNodeContribution::childAt(
    const std::shared_ptr<tesk::velk_scope::TreeNode>& parent, int position) const
{
    if (!parent || position < 0)
        return nullptr;
    const auto children = parent->getChildren();
    return position < int(children.size()) ? children[std::size_t(position)] : nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNode> WeldProgramNodeContribution::appendNumberedWeldPattern()
{
    if (!m_treeNode)
        return nullptr;
    const auto node = m_node.createNode(NodeKind::WeldPatterns);
    if (!node)
        return nullptr;
    // Collected before the new node joins the tree, so its own title does not influence its
    // number. With no pattern present the number stays 0 and createName is not asked.
    const QStringList titles = getAllWeldPatternNames();
    short number = 0;
    if (!titles.isEmpty()) {
        const QString base = QString::fromStdString(displayName("Weld_pattern")) + "_";
        number = numberAfterLastUnderscore(tesk::velk_scope::NameIncrease::createName(titles, base));
    }
    if (const auto pattern
        = std::dynamic_pointer_cast<WeldPatternsProgramNodeContribution>(node->getProgramNodeContribution())) {
        // Set while the node is still outside the tree, so the pattern already has its final
        // number when it is added.
        pattern->identity().setNumber(number);
    }
    m_treeNode->addChild(node);
    return node;
}

// The newest entry is the current one, since pointedPattern searches from the back. The entry
// starts with its three teach flags false. A null pattern, as from a failed append, leaves the
// current one as it is.
void WeldProgramNodeContribution::makeCurrent(const std::shared_ptr<tesk::velk_scope::ProgramNode>& pattern)
{
    if (!pattern)
        return;
    // Patterns gone for good (their undo steps dropped) are forgotten.
    m_pointedPatterns.remove_if([](const PointedPattern& pointed) { return pointed.node.expired(); });
    m_pointedPatterns.push_back({pattern, {}});
}

// Nodes are compared by pointer, so an entry whose pattern has left the tree is skipped but kept,
// and it counts again if the same node returns. The result points into m_pointedPatterns and is
// good only until that entry is removed, as makeCurrent and oneClickClear may do.
WeldProgramNodeContribution::PointedPattern* WeldProgramNodeContribution::pointedPattern() const
{
    const auto children = m_treeNode ? m_treeNode->getChildren() : std::vector<NodeContext::TreeNodePtr>{};
    const auto inTree = [&children](const std::shared_ptr<tesk::velk_scope::ProgramNode>& node) {
        return node && std::any_of(children.begin(), children.end(), [&node](const NodeContext::TreeNodePtr& child) {
            return child->getProgramNode() == node;
        });
    };
    // Newest first: with A and then B made current, B is found; once B is out of the tree, A is
    // found.
    for (auto pointed = m_pointedPatterns.rbegin(); pointed != m_pointedPatterns.rend(); ++pointed)
        if (inTree(pointed->node.lock()))
            return &*pointed;
    // None of the remembered patterns is in the tree, so the last weld pattern child becomes
    // current. It is entered in the list, with cleared flags, so that there is a place to keep its
    // teach states.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (NodeContext::contributionOf<WeldPatternsProgramNodeContribution>(*child)) {
            m_pointedPatterns.push_back({(*child)->getProgramNode(), {}});
            return &m_pointedPatterns.back();
        }
    }
    return nullptr;
}

// The position counts all children of the root, not just patterns: with a safe point at 0 and
// patterns at 1 and 2, the second pattern gives 2. The result 0 also stands for having no current
// pattern, so it does not prove that child 0 is one.
short WeldProgramNodeContribution::currentWeldIndex() const
{
    const PointedPattern* pointed = pointedPattern();
    const auto pattern = pointed ? pointed->node.lock() : nullptr;
    const auto children = m_treeNode ? m_treeNode->getChildren() : std::vector<NodeContext::TreeNodePtr>{};
    for (std::size_t position = 0; pattern && position < children.size(); ++position)
        if (children[position]->getProgramNode() == pattern)
            return short(position);
    return 0;
}

// The flags belong to the pattern, so changing the current pattern changes the flags as well, and
// going back to an earlier one brings its own back. The separate array serves while the tree has
// no weld pattern.
const std::array<bool, 3>& WeldProgramNodeContribution::teachStates() const
{
    const PointedPattern* pointed = pointedPattern();
    return pointed ? pointed->teachStates : m_teachStatesWithoutPattern;
}

// The reference leads into the current pattern's entry, so fetch it again after anything that may
// change the current pattern; otherwise the flags of the former one are written.
std::array<bool, 3>& WeldProgramNodeContribution::liveTeachStates()
{
    PointedPattern* pointed = pointedPattern();
    return pointed ? pointed->teachStates : m_teachStatesWithoutPattern;
}

void WeldProgramNodeContribution::buildWeldProcess()
{
    // The new pattern is the one the torch teaches next, from its first
    // point, as when the torch's own button adds it: a line press then
    // teaches its approach, not the safe point again.
    record("new_weld_process", [this] { makeCurrent(appendNumberedWeldPattern()); });
}

void WeldProgramNodeContribution::buildSpotWeldProject()
{
    record("build_new_spot_weld_project", [this] {
        if (!m_treeNode)
            return;
        const auto node = m_node.createNode(NodeKind::SpotWeldProject);
        if (!node)
            return;
        const QString base = QString::fromStdString(displayName("SpotWeldProject")) + "_";
        // Only the number is taken from the generated name; the node's name is put together again
        // below from its own basic name, so a number 2 gives that name followed by _2.
        const short number = numberAfterLastUnderscore(
            tesk::velk_scope::NameIncrease::createName(getExistAllSpotWeldProjectNames(), base));
        if (const auto project
            = std::dynamic_pointer_cast<SpotWeldProjectProgramNodeContribution>(node->getProgramNodeContribution())) {
            project->nodeGussNumberName = number;
            project->nodeName
                = std::string(project->nodeBasicName) + "_" + std::to_string(short(project->nodeGussNumberName));
        }
        m_treeNode->addChild(node);
    });
}

void WeldProgramNodeContribution::buildInitTree()
{
    record("new_init_tree", [this] {
        if (!m_treeNode)
            return;
        const auto node = m_node.createNode(NodeKind::Initial);
        if (!node)
            return;
        // The title follows the number, as it would anyway at the next load.
        const QList<short> numbers = getCurrentAllNumberNameByBasicName(displayName("SafePoint"));
        const auto safePoint
            = std::dynamic_pointer_cast<InitialProgramNodeContribution>(node->getProgramNodeContribution());
        if (!numbers.isEmpty() && safePoint)
            safePoint->identity().setNumber(NodeNumbering::nextNumber(numbers));
        m_treeNode->addChild(node);
    });
}

// Differs from buildWeldProcess in that it also takes the first segment out of the new pattern's
// weld start. Append, selection and removal share one record.
void WeldProgramNodeContribution::addWeldProcess()
{
    record("add_weld_process", [this] {
        const auto node = appendNumberedWeldPattern();
        makeCurrent(node);
        if (!node || !m_programModel)
            return;
        // Looked up after the append, because the children to be edited hang on the tree node and
        // not on the program node that createNode returned.
        const auto patternTree = m_programModel->getTreeNode(node->getProgramNodeContribution().get());
        if (!patternTree)
            return;
        for (const auto& child : patternTree->getChildren()) {
            if (!NodeContext::contributionOf<WeldStartProgramNodeContribution>(child))
                continue;
            // Only the first weld start is edited, and only its front segment goes; a weld start
            // without segments stays as it is.
            const auto segments = child->getChildren();
            if (!segments.empty())
                child->removeChild(segments.front());
            break;
        }
    });
}

// Opens no record of its own: buildFreedriveTree calls it within its record, oneClickClear calls
// it directly.
void WeldProgramNodeContribution::clearCurrentRootTree()
{
    if (!m_treeNode)
        return;
    for (const auto& child : m_treeNode->getChildren())
        m_treeNode->removeChild(child);
}

// The tree is emptied first, so buildInitTree finds no earlier safe point numbers and leaves the
// new node's number alone. The remembered patterns go last, and with them their teach flags.
void WeldProgramNodeContribution::oneClickClear()
{
    clearCurrentRootTree();
    buildInitTree();
    m_pointedPatterns.clear();
}

// Leaves a single weld pattern as child 0, with no safe point before it. It is not made current
// here; pointedPattern picks it up as the last pattern in the tree when none of the remembered
// ones is there.
void WeldProgramNodeContribution::buildFreedriveTree()
{
    record("buildFreedriveTree", [this] {
        clearCurrentRootTree();
        if (!m_treeNode)
            return;
        if (const auto node = m_node.createNode(NodeKind::WeldPatterns))
            m_treeNode->addChild(node);
    });
}

// Rebuilds both caches from nothing, so positions and numbers of removed children do not linger.
// The map is keyed by the position among all children and therefore has gaps where a title names
// none of the kinds.
void WeldProgramNodeContribution::updateCurrentWeldChildren()
{
    m_allWeldChildren.clear();
    m_weldChildrenNameInformation.clear();
    if (!m_treeNode)
        return;
    // Checked in this order; a child whose title names several kinds is
    // counted under each of them.
    const std::vector<std::string> kinds{displayName("SpotWeldProject"), displayName("SafePoint"),
        displayName("Weld_pattern"), displayName("SpotPoint")};
    const auto children = m_treeNode->getChildren();
    for (std::size_t position = 0; position < children.size(); ++position) {
        const auto& child = children[position];
        const std::string title = titleOf(child);
        for (const auto& kind : kinds) {
            if (!NodeNumbering::titleNamesKind(title, kind))
                continue;
            // A title that matches two kinds writes the same map entry twice but adds its number
            // under both kinds.
            m_allWeldChildren[int(position)] = child;
            // A title the user renamed carries no number; it blocks none.
            if (const auto number = NodeNumbering::numberOf(child->getProgramNode()))
                m_weldChildrenNameInformation.insert(kind, *number);
        }
    }
}

std::map<int, std::shared_ptr<tesk::velk_scope::TreeNode>> WeldProgramNodeContribution::getAllWeldChildren()
{
    updateCurrentWeldChildren();
    return m_allWeldChildren;
}

QMultiMap<std::string, short> WeldProgramNodeContribution::getCurrentWeldChildrenNameInformation()
{
    updateCurrentWeldChildren();
    return m_weldChildrenNameInformation;
}

// Gives each number once, the latest inserted first, as QMultiMap::values returns them: numbers 1,
// 3 and 3 in tree order come out as 3, 1. The key must be the translated kind name, since the
// information is stored under that.
QList<short> WeldProgramNodeContribution::getCurrentAllNumberNameByBasicName(std::string basicName)
{
    const auto information = getCurrentWeldChildrenNameInformation();
    QList<short> numbers;
    for (short number : information.values(basicName))
        if (!numbers.contains(number))
            numbers << number;
    return numbers;
}

// Goes by title first and by type second, whereas pointedPattern goes by type alone, so a pattern
// whose title does not name its kind can be current and yet be absent here. A title that also
// names a spot-weld project is left out.
std::vector<std::shared_ptr<WeldPatternsProgramNodeContribution>> WeldProgramNodeContribution::getAllWeldPattern()
{
    std::vector<std::shared_ptr<WeldPatternsProgramNodeContribution>> patterns;
    if (!m_treeNode)
        return patterns;
    const std::string patternName = displayName("Weld_pattern");
    const std::string projectName = displayName("SpotWeldProject");
    for (const auto& child : m_treeNode->getChildren()) {
        const std::string title = titleOf(child);
        if (!NodeNumbering::titleNamesKind(title, patternName) || NodeNumbering::titleNamesKind(title, projectName))
            continue;
        if (auto pattern = std::dynamic_pointer_cast<WeldPatternsProgramNodeContribution>(contributionOf(child)))
            patterns.push_back(std::move(pattern));
    }
    return patterns;
}

QStringList WeldProgramNodeContribution::getAllWeldPatternNames()
{
    QStringList names;
    for (const auto& pattern : getAllWeldPattern())
        names << QString::fromStdString(pattern->getTitle());
    return names;
}

// Asks about weld patterns; spot-weld projects do not count.
bool WeldProgramNodeContribution::determineWhetherTheProjectNodeExists()
{
    return !getAllWeldPatternNames().isEmpty();
}

std::vector<std::shared_ptr<SpotWeldProjectProgramNodeContribution>>
WeldProgramNodeContribution::getExistAllSpotWeldProject()
{
    std::vector<std::shared_ptr<SpotWeldProjectProgramNodeContribution>> projects;
    if (!m_treeNode)
        return projects;
    const std::string projectName = displayName("SpotWeldProject");
    for (const auto& child : m_treeNode->getChildren()) {
        if (!NodeNumbering::titleNamesKind(titleOf(child), projectName))
            continue;
        if (auto project = std::dynamic_pointer_cast<SpotWeldProjectProgramNodeContribution>(contributionOf(child)))
            projects.push_back(std::move(project));
    }
    return projects;
}

QStringList WeldProgramNodeContribution::getExistAllSpotWeldProjectNames()
{
    QStringList names;
    for (const auto& project : getExistAllSpotWeldProject())
        names << QString::fromStdString(project->getTitle());
    return names;
}

// With no current pattern the index is 0, so this returns the root's first child, whatever its
// type, or null in an empty tree. Callers have to check the type of what they get.
std::shared_ptr<tesk::velk_scope::TreeNode> WeldProgramNodeContribution::currentWeldPattern() const
{
    return childAt(m_treeNode, currentWeldIndex());
}

// The result is a position within the current pattern, not within the root. It is -1 when there is
// no pattern or no weld start in it.
short WeldProgramNodeContribution::obtainArcStartingPointSubscript()
{
    const auto pattern = currentWeldPattern();
    if (!pattern)
        return -1;
    // Known by what it is: a weld start the user renamed is still the one.
    const auto children = pattern->getChildren();
    for (std::size_t position = 0; position < children.size(); ++position)
        if (NodeContext::contributionOf<WeldStartProgramNodeContribution>(children[position]))
            return short(position);
    return -1;
}

QStringList WeldProgramNodeContribution::getWaypoinNames()
{
    QStringList names;
    if (const auto waypoints = getWaypointModelPtr())
        for (const auto& waypoint : waypoints->getWaypoints())
            if (waypoint)
                names << QString::fromStdString(waypoint->getDisplayName());
    return names;
}

void WeldProgramNodeContribution::renameWaypointNode(std::shared_ptr<tesk::velk_scope::WaypointNode> node, QString name)
{
    const auto waypoints = getWaypointModelPtr();
    const auto contribution = node ? node->getProgramNodeContribution() : nullptr;
    if (!waypoints || !contribution)
        return;
    const QStringList existing = getWaypoinNames();
    const int count = existing.size();
    // Counting down finds the highest suffix in use first. With P, P_1 and P_2 present, asking for
    // P finds P_2 at k = 2 and gives P_3; with only P present the loop finds nothing and the check
    // after it gives P_1.
    for (int k = count; k >= 1; --k)
        if (existing.contains(name + "_" + QString::number(k)))
            name = name + "_" + QString::number(k + 1);
    if (existing.contains(name))
        name = name + "_1";
    // If the name is taken even now, the waypoint keeps its old name. The contribution's title
    // serves as the old name in the rename.
    if (!waypoints->getByName(name.toStdString()))
        waypoints->renameWaypoint(contribution->getTitle(), name.toStdString());
}

void WeldProgramNodeContribution::addArcPoints(std::vector<double>, std::vector<double>)
{
    // Kept for the host's action list: it looks the weld start up and
    // changes nothing.
    record("add_arc_points", [this] { weldStartOfCurrentPattern(); });
}
