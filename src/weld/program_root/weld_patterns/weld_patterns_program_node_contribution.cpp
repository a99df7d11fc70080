/*
 * Keeps the settings and child nodes of one weld path in the program tree. The constructor looks
 * up the pattern's own tree node once and gives a new pattern its standard children; everything
 * that walks the children starts from that stored node and comes back empty when there is none.
 * Children are told apart in two ways: by service type name when looking for the weld start or the
 * passes, and by display name when collecting numbers. Edits from the screen go through record,
 * each under its own step name, and a new pass takes its number, bead count and speed from what
 * the pattern holds at that moment.
 */
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

#include <velk_scope/program_api.h>

#include "foundation/name_increase.h"
#include "foundation/node_kind.h"
#include "foundation/shown_text.h"
#include "foundation/weld_node_manage.h"
#include "installation/weld_installation_node.h"
#include "program_common/node_identity.h"
#include "program_common/node_numbering.h"
#include "program_common/seam_segment.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
#include "program_root/weld_patterns/weld_patterns_program_node_view.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

namespace {

using weld_common_datatype::weld_node_management::WeldNodeManage;

// Returned by value, so the text outlives the local manager it is read from.
std::string displayNameOf(weld_common_datatype::weld_node_management::WeldNodeType type)
{
    WeldNodeManage identity;
    return identity.getWeldNodeInformationPtr(type)->displayName;
}

// Translated on each call, so it follows the translator installed at that time. The numbering
// compares titles with this text, so the context and the source string must stay as the
// translations have them.
std::string multiWeldDisplayName()
{
    return QCoreApplication::translate("QObject", "MultiWeld").toStdString();
}

std::string titleOf(const std::shared_ptr<tesk::velk_scope::TreeNode>& tree)
{
    return NodeNumbering::titleOf(tree);
}

} // namespace

// The base gets the view before it is moved into m_view, and m_model is declared ahead of the
// attributes, so it is already filled when they bind to it. Keep that order in the header: members
// are initialised as declared there, not as listed here.
WeldPatternsProgramNodeContribution::WeldPatternsProgramNodeContribution(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<WeldPatternsProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_model(std::move(model))
    , m_context(std::move(context))
    , m_view(std::move(view))
    , nodeIsDefined("nodeIsDefined", true, m_model)
    , nodeGussNumberName("nodeGussNumberName", short(0), m_model, KeyRule::nodeNumber())
    , nodeName("nodeName", std::string("Weld_pattern_0"), m_model)
    , nodeBasicName("nodeBasicName", std::string("Weld_pattern"), m_model)
    // Which page the screen shows: 1 the multi-layer page, any other the
    // simple one.
    , stackedWidgetPatternsConfigIndex("stackedWidgetPatternsConfigIndex", 2, m_model, KeyRule::screenOnly())
    , removeInitialRunLimit("removeInitialRunLimit", false, m_model)
    // Given to the passes added from now on; each pass welds at its own.
    , multiWeldTransitionSpeed("multiWeldTransitionSpeed", 0.25, m_model, KeyRule::speed().unscripted())
    , multiWeldMotionMethod("multiWeldMotionMethod", short(0), m_model, KeyRule::between(0, 1).unscripted())
{
    // Works on the same three keys as the name attributes above, so their spelling must match in
    // both places.
    m_identity
        = std::make_unique<NodeIdentity>(m_model, NodeIdentity::Keys{"nodeName", "nodeGussNumberName", "nodeBasicName"},
            weld_common_datatype::weld_node_management::WELD_PATTERNS_NODE);

    // Stays empty when the host offers no program model. The pattern still works then, but finds
    // no children and adds none.
    const auto programModel = getWeldPatternModel();
    m_treeNode = programModel ? programModel->getTreeNode(this) : nullptr;

    // New or loaded, the pattern takes the basic name of the current
    // language; a title the user gave it stays.
    m_identity->refreshNames();

    // Creation type 0 counts as new. With any other type, or without a context, no standard
    // children are added, so a pattern that already has its own does not get a second set.
    const bool isNew = m_context && m_context->getNodeCreationType() == 0;
    if (!isNew || !m_treeNode)
        return;
    // The order here becomes the child order. The exit has to come last, because
    // addMultiWelProgramNode puts new passes in front of the last child. A kind that cannot be
    // created is left out and the others are still added.
    for (const NodeKind kind : {NodeKind::Approach, NodeKind::WeldStart, NodeKind::Exit}) {
        if (const auto child = m_node.createNode(kind))
            m_treeNode->addChild(child);
    }
}

// Defined here because the header only forward-declares NodeIdentity, and the unique_ptr needs the
// full type to delete it.
WeldPatternsProgramNodeContribution::~WeldPatternsProgramNodeContribution() = default;

std::shared_ptr<tesk::velk_scope::ProgramApi> WeldPatternsProgramNodeContribution::programApi() const
{
    return m_node.programApi();
}

std::string WeldPatternsProgramNodeContribution::getTitle()
{
    return ShownText::of(nodeName);
}

std::string WeldPatternsProgramNodeContribution::whyNotDefined()
{
    // Nothing writes it false: only a stored program can.
    return nodeIsDefined ? std::string() : "key '" + nodeIsDefined.key() + "' is stored false";
}

void WeldPatternsProgramNodeContribution::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    writer->writeChildren();
}

std::shared_ptr<tesk::velk_scope::ProgramModel> WeldPatternsProgramNodeContribution::getWeldPatternModel() const
{
    const auto api = programApi();
    return api ? api->getProgramModel() : nullptr;
}

// Goes through getWeldPatternModel, so a missing program API gives an empty factory just as a
// missing model does.
std::shared_ptr<tesk::velk_scope::ProgramNodeFactory> WeldPatternsProgramNodeContribution::getWeldPatternFactory() const
{
    const auto model = getWeldPatternModel();
    return model ? model->getProgramNodeFactory() : nullptr;
}

// The pattern's own node, the same one getWeldPatternTree returns, and not the program root above
// it; for that use getWeldTreeNode.
std::shared_ptr<tesk::velk_scope::TreeNode> WeldPatternsProgramNodeContribution::getWeldPatternRoot() const
{
    return m_treeNode;
}

std::shared_ptr<tesk::velk_scope::TreeNode> WeldPatternsProgramNodeContribution::getWeldPatternTree() const
{
    return m_treeNode;
}

// Asks for the parent on each call instead of keeping it, so the answer follows a pattern that is
// moved in the tree.
std::shared_ptr<tesk::velk_scope::TreeNode> WeldPatternsProgramNodeContribution::getWeldTreeNode() const
{
    return m_treeNode ? m_treeNode->getParent() : nullptr;
}

std::shared_ptr<WeldInstallationNode> WeldPatternsProgramNodeContribution::getInstallPoint() const
{
    return m_node.installation();
}

// Compares the service type name and not the title, so a weld start the user renamed is still
// found. Only direct children are searched.
std::shared_ptr<tesk::velk_scope::TreeNode> WeldPatternsProgramNodeContribution::getWeldStartTreeNode() const
{
    if (!m_treeNode)
        return nullptr;
    const std::string weldStartType = serviceTypeNameOf(NodeKind::WeldStart);
    for (const auto& child : m_treeNode->getChildren()) {
        const auto node = child->getProgramNode();
        if (node && node->getTypeName() == weldStartType)
            return child;
    }
    return nullptr;
}

// The size of this list also serves as the pass count: the screen's add button and the bead count
// of a new pass are both worked out from it.
std::vector<std::shared_ptr<tesk::velk_scope::TreeNode>>
WeldPatternsProgramNodeContribution::getCurrentAllMultiWeldTreeNode() const
{
    std::vector<std::shared_ptr<tesk::velk_scope::TreeNode>> passes;
    if (!m_treeNode)
        return passes;
    const std::string multiWeldType = serviceTypeNameOf(NodeKind::MultiWeld);
    for (const auto& child : m_treeNode->getChildren()) {
        const auto node = child->getProgramNode();
        if (node && node->getTypeName() == multiWeldType)
            passes.push_back(child);
    }
    return passes;
}

QList<std::string> WeldPatternsProgramNodeContribution::getCurrentPatternAllChildren() const
{
    QList<std::string> titles;
    for (const auto& title : getWeldPatternChildrenTitle())
        titles << title;
    return titles;
}

std::vector<std::string> WeldPatternsProgramNodeContribution::getWeldPatternChildrenTitle() const
{
    std::vector<std::string> titles;
    if (!m_treeNode)
        return titles;
    for (const auto& child : m_treeNode->getChildren())
        titles.push_back(titleOf(child));
    return titles;
}

int WeldPatternsProgramNodeContribution::getNodeNumberNmae(std::shared_ptr<tesk::velk_scope::ProgramNode> node) const
{
    return tesk::velk_scope::NameIncrease::getNodeNumberName(node);
}

// Rebuilds the map from nothing, and clears it before the tree check, so a pattern without a tree
// node ends with an empty map and not with old entries. The keys are display names in the current
// language. With the untranslated name, a pass titled MultiWeld_3 and numbered 3 adds the entry
// MultiWeld, 3; two children with the same kind and number give two entries.
void WeldPatternsProgramNodeContribution::updateCurrentPatternChildrenNmaeInformation()
{
    m_childrenNumbers.clear();
    if (!m_treeNode)
        return;
    const std::vector<std::string> kinds{displayNameOf(weld_common_datatype::weld_node_management::APPROACH_NODE),
        displayNameOf(weld_common_datatype::weld_node_management::EXIT_NODE), multiWeldDisplayName()};
    for (const auto& child : m_treeNode->getChildren()) {
        const std::string title = titleOf(child);
        // The check below asks whether a number is present, not whether it differs from zero.
        const auto number = NodeNumbering::numberOf(child->getProgramNode());
        // A title the user renamed carries no number: it blocks none.
        if (!number)
            continue;
        for (const auto& kind : kinds)
            if (NodeNumbering::titleNamesKind(title, kind))
                m_childrenNumbers.insert(kind, *number);
    }
}

// Refreshes first and returns a copy, so the caller's map does not follow later changes to the
// tree.
QMultiMap<std::string, short> WeldPatternsProgramNodeContribution::getCurrentPatternChildrenNmaeInformation()
{
    updateCurrentPatternChildrenNmaeInformation();
    return m_childrenNumbers;
}

// The name must equal a current display name exactly; a weld start's name is refused like an
// unknown one. The map is refreshed on the way, but the returned list is read directly from the
// tree's children.
QList<short> WeldPatternsProgramNodeContribution::getCurrentAllNumberNameByBasicName(std::string name)
{
    using namespace weld_common_datatype::weld_node_management;
    if (name != displayNameOf(APPROACH_NODE) && name != displayNameOf(EXIT_NODE) && name != multiWeldDisplayName())
        return {};
    updateCurrentPatternChildrenNmaeInformation();
    return m_treeNode ? NodeNumbering::numbersOf(m_treeNode->getChildren(), name) : QList<short>();
}

// True when the numbers are exactly 1 to n in any order: {3, 1, 2} passes, while {1, 3}, {2, 3}
// and {1, 1, 2} fail. An empty list passes. The list comes by value, so sorting it leaves the
// caller's order alone.
bool WeldPatternsProgramNodeContribution::isContiguousArray(QList<short> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < numbers.size(); ++i)
        if (numbers.at(i) != i + 1)
            return false;
    return true;
}

// The smallest free number, found as the first place where the sorted list leaves 1, 2, 3 and so
// on: {1, 2, 4} gives 3, {1, 2} gives 3 and an empty list gives 1. The numbers must be distinct
// and at least 1, since a repeat shifts the places: {1, 1, 2} would give 2, which is taken.
short WeldPatternsProgramNodeContribution::getLostMinNumber(QList<short> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < numbers.size(); ++i)
        if (numbers.at(i) != i + 1)
            return short(i + 1);
    // No gap: the next number after the run.
    return short(numbers.size() + 1);
}

// This setter and the ones below capture their argument by copy, so the recorded step does not
// depend on the caller's variable.
void WeldPatternsProgramNodeContribution::setStackedWidgetPatternsConfigIndex(int index)
{
    record("set_stack_widget_patterns_config_index", [this, index] { stackedWidgetPatternsConfigIndex = index; });
}

void WeldPatternsProgramNodeContribution::setRemoveInitialRunLimit(bool on)
{
    record("set_remove_initial_run_limit", [this, on] { removeInitialRunLimit = on; });
}

// Takes metres per second; the screen converts from its shown unit first. Passes already in the
// pattern keep their speed, as only addMultiWelProgramNode copies this value into a pass.
void WeldPatternsProgramNodeContribution::setMultiWeldTransitionSpeed(double metresPerSecond)
{
    record("set_multiweled_transition_speed", [this, metresPerSecond] { multiWeldTransitionSpeed = metresPerSecond; });
}

// Only 0 and 1 are in the key's range, and they match the ids of the screen's order buttons: 0
// fixed, 1 alternating.
void WeldPatternsProgramNodeContribution::setMultiWeldMotionMethod(short method)
{
    record("set_multiWeldMethod", [this, method] { multiWeldMotionMethod = method; });
}

// Creating, filling and inserting the pass all happen inside one record call, so they belong to a
// single step.
void WeldPatternsProgramNodeContribution::addMultiWelProgramNode()
{
    record("add_multiweld", [this] {
        const auto node = m_treeNode ? m_node.createNode(NodeKind::MultiWeld) : nullptr;
        if (!node)
            return;
        // Read before the insertion, so back() below is the last child that was there before the
        // new pass.
        const auto children = m_treeNode->getChildren();
        if (const auto pass
            = std::dynamic_pointer_cast<MultiWeldProgramNodeContribution>(node->getProgramNodeContribution())) {
            // The new node is not in the tree yet, so the numbers passed in are those of the
            // existing passes only.
            NodeNumbering::numberNewNode(node, getCurrentAllNumberNameByBasicName(multiWeldDisplayName()));
            // The new pass is not counted yet, so the first pass gets 0 + 2 = 2 beads, the second
            // 3 and the third 4.
            pass->numberOfLayers = short(getCurrentAllMultiWeldTreeNode().size() + 2);
            // Clamped because a negative short turned into size_t would ask for an enormous list.
            const std::size_t beads = std::size_t(std::max<short>(pass->numberOfLayers, 0));
            // Poses, joints and edit flags each get one entry per bead and must stay equally long.
            // A pose or joint entry is six zeros until a position is set.
            pass->setMultiWeldStartingPose(std::vector<std::vector<double>>(beads, std::vector<double>(6, 0.0)));
            pass->setMultiWeldStartingJoints(std::vector<std::vector<double>>(beads, std::vector<double>(6, 0.0)));
            pass->allStartPositionEditStatus = std::vector<bool>(beads, false);
            pass->transitionSpeed = double(multiWeldTransitionSpeed);
        }
        // Passes stand in front of the last child (the exit of a standard
        // pattern); a pattern without children simply takes the pass.
        if (children.empty())
            m_treeNode->addChild(node);
        else
            m_treeNode->insertChildBefore(children.back(), node);
    });
}

// Reaches the segments below the weld start, not the pattern's own children. Without a weld start
// nothing changes.
void WeldPatternsProgramNodeContribution::setCurrentChildrenIsSuppress(bool suppress)
{
    record("set_current_children_isSuppress", [this, suppress] {
        const auto weldStartTree = getWeldStartTreeNode();
        const auto node = weldStartTree ? weldStartTree->getProgramNode() : nullptr;
        // Casting an empty pointer gives an empty one, so the single check below covers a missing
        // weld start, a missing node and a contribution of another type.
        const auto weldStart = std::dynamic_pointer_cast<WeldStartProgramNodeContribution>(
            node ? node->getProgramNodeContribution() : nullptr);
        if (!weldStart)
            return;
        // Only the seam segments carry the flag; bind folders, weld
        // parameters and the rest stay as they are.
        for (const auto& child : weldStart->getAllWeldSatrtChildren()) {
            const auto childNode = child ? child->getProgramNode() : nullptr;
            const auto contribution = childNode ? childNode->getProgramNodeContribution() : nullptr;
            if (const auto segment = std::dynamic_pointer_cast<SeamSegment>(contribution))
                segment->setSuppressed(suppress);
        }
    });
}
