/*
 * Keeps the start points of several beads in the node's data model and derives from them one path
 * per bead along a seam that already exists. The seam is not stored: it is read anew from the
 * sibling tree node that owns the arc, its start point first and then the points its segments
 * give. A bead's path is that seam moved by the difference between the bead's start and the seam's
 * start. Start points are held as flat lists of six numbers per bead, so bead i begins at index i
 * * 6, and a parallel list of flags tells which were taught. Those flags decide whether the node
 * counts as defined, and the text for an undefined node is built from the flags, the chosen
 * process row and the seam.
 */
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"

#include <QCoreApplication>
#include <algorithm>

#include <velk_scope/program_api.h>
#include <velk_scope/program_model.h>

#include "foundation/service_type_name.h"
#include "foundation/shown_text.h"
#include "installation/weld_installation_node.h"
#include "program_common/arc_owner.h"
#include "program_common/node_numbering.h"
#include "program_common/process_row_list.h"
#include "program_common/seam_segment.h"
#include "program_root/multi_weld/multi_weld_program_node_view.h"

using namespace tesk::velk_scope;

namespace {

// Stands for a pose without values, so code that reads components 0 to 5 needs no size check on
// it.
const std::vector<double> kSixZeros(6, 0.0);

} // namespace

// The base class is initialised first, so it gets its copy of the view before the member takes it
// by move. The model is copied, not moved, because the attributes after it still need it.
MultiWeldProgramNodeContribution::MultiWeldProgramNodeContribution(std::shared_ptr<ProgramApiProvider> api,
    std::shared_ptr<MultiWeldProgramNodeView> view, std::shared_ptr<DataModel> model,
    std::shared_ptr<ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_view(std::move(view))
    , m_context(std::move(context))
    , m_model(model)
    , nodeIsDefine("nodeIsDefine", false, model)
    // A count of start-point edits nothing reads.
    , nodeIsDefineHelper("nodeIsDefineHelper", 0, model, KeyRule::screenOnly())
    , nodeGussNumberName("nodeGussNumberName", 0, model, KeyRule::nodeNumber())
    , nodeName("nodeName", "MultiWeld_0", model)
    , nodeBasicName("nodeBasicName", "MultiWeld", model)
    , isSuppress("isSuppress", false, model)
    // A pass welds one bead or more: none would weld nothing and be reported
    // finished. The key keeps 16 bits.
    , numberOfLayers("numberOfLayers", 2, model, KeyRule::between(1, 32767))
    , startPositionIndex("startPositionIndex", 0, model, KeyRule::atLeast(0).unscripted())
    , transitionSpeed("transitionSpeed", 0.25, model, KeyRule::speed())
    , allStartPositionEditStatus("allStartPositionEditStatus", std::vector<bool>{false, false}, model)
    , parameterID("parameterID", -1, model)
    , enableProcessParameters("enableProcessParameters", false, model)
    , multiWeldStartingPoses("multiWeldStartingPoses", std::vector<double>{}, model)
    , multiWeldStartingJointAngles("multiWeldStartingJointAngles", std::vector<double>{}, model, KeyRule::screenOnly())
{
    // Must come before the title, which is built from this translated base name.
    nodeBasicName = QCoreApplication::translate("QObject", "MultiWeld").toStdString();
    nodeName = NodeNumbering::numberedTitle(nodeBasicName, nodeGussNumberName);
}

MultiWeldProgramNodeContribution::~MultiWeldProgramNodeContribution() = default;

void MultiWeldProgramNodeContribution::setNumber(short number)
{
    // Number and title are stored separately, so they have to change together.
    nodeGussNumberName = number;
    nodeName = NodeNumbering::numberedTitle(nodeBasicName, number);
}

std::string MultiWeldProgramNodeContribution::getTitle()
{
    return ShownText::of(nodeName);
}

// The tests run from the node's own state outwards: taught points, then the process row, then the
// seam and what the beads strike with. The first reason found is returned alone, and an empty
// string means the node can be welded.
std::string MultiWeldProgramNodeContribution::whyNotDefined()
{
    if (!nodeIsDefine)
        return untaughtBeads();
    if (processRowMissing()) {
        // "NO" is no row at all, not one the table lacks.
        if (parameterID == ProcessRowList::kNoRow)
            return "its beads strike with no process row: \"use Craft\" is on and its row is \"NO\"; choose a row "
                   "for the pass, or clear \"use Craft\" so that they strike with what its weld start strikes with";
        // The installation words the reason when there is one; without it the message can only
        // name the row's id.
        const auto install = getInstall();
        return "its beads strike with "
            + (install ? install->unusableProcessRow(parameterID)
                       : "process row " + std::to_string(int(parameterID)) + ", which no installation holds");
    }
    return whyBeadsCannotBeWelded();
}

std::string MultiWeldProgramNodeContribution::untaughtBeads()
{
    // This list can be shorter than the number of beads; a bead beyond its end counts as not
    // taught.
    const std::vector<bool> taught = allStartPositionEditStatus;
    std::vector<std::string> beads;
    for (short bead = 0; bead < short(numberOfLayers); ++bead)
        if (static_cast<std::size_t>(bead) >= taught.size() || !taught[static_cast<std::size_t>(bead)])
            beads.push_back(std::to_string(bead + 1));
    // The flag can be false although no bead in the count is missing, as it covers the whole list:
    // with one bead and the entries true, false, bead 1 is taught but the flag stays false. The
    // text then names the key instead of a bead.
    if (beads.empty())
        return "key '" + nodeIsDefine.key() + "' is stored false";
    if (beads.size() == 1)
        return "the start point of bead " + beads.front() + " is not taught";
    // Beads are named from 1, with commas and a last "and": indexes 0, 1 and 3 give "1, 2 and 4".
    std::string list;
    for (std::size_t i = 0; i < beads.size(); ++i)
        list += (i == 0 ? "" : i + 1 == beads.size() ? " and " : ", ") + beads[i];
    return "the start points of beads " + list + " are not taught";
}

// A row id left over while the switch is off does no harm, since it is not looked up then. With
// the switch on and no installation the row map is empty, so the row counts as missing.
bool MultiWeldProgramNodeContribution::processRowMissing()
{
    if (!enableProcessParameters)
        return false;
    const auto rows = getinstallCraftParam();
    return rows.find(parameterID) == rows.end();
}

std::map<int, MultiWeldProgramNodeContribution::CraftParam> MultiWeldProgramNodeContribution::getinstallCraftParam()
{
    auto install = getInstall();
    return install ? install->getCraftParam() : std::map<int, CraftParam>{};
}

// Looks among the children of this node's parent and takes the first that owns an arc. Callers
// must expect null, for a node without a parent or a parent without such a child.
std::shared_ptr<TreeNode> MultiWeldProgramNodeContribution::getWeldStartTreeNode()
{
    const auto pattern = m_node.parentTreeNode();
    if (!pattern)
        return nullptr;
    for (const auto& child : pattern->getChildren()) {
        if (NodeContext::contributionOf<ArcOwner>(child))
            return child;
    }
    return nullptr;
}

// --- bead start points ------------------------------------------------------------

std::vector<std::vector<double>> MultiWeldProgramNodeContribution::unflatten(
    const std::vector<double>& values, std::size_t count)
{
    // Sized to the beads: a bead never taught (or a program stored before
    // its points were kept) starts at six zeros.
    std::vector<std::vector<double>> lists(count, kSixZeros);
    // Only whole groups of six are taken. With 14 values and three beads, beads 0 and 1 are
    // filled, the two values left over are ignored and bead 2 keeps its zeros.
    for (std::size_t i = 0; i < count && (i + 1) * 6 <= values.size(); ++i)
        lists[i].assign(values.begin() + static_cast<long>(i * 6), values.begin() + static_cast<long>(i * 6 + 6));
    return lists;
}

std::vector<double> MultiWeldProgramNodeContribution::flatten(const std::vector<std::vector<double>>& lists)
{
    std::vector<double> values;
    for (const auto& list : lists) {
        std::vector<double> six = list;
        // Pads a short entry and cuts a long one; any other length would shift the values of the
        // beads after it when unflatten reads them back.
        six.resize(6, 0.0);
        values.insert(values.end(), six.begin(), six.end());
    }
    return values;
}

std::vector<std::vector<double>> MultiWeldProgramNodeContribution::getMultiWeldStartingPose()
{
    // A negative count cast to std::size_t would become a huge size, hence the test before the
    // cast.
    const short layers = numberOfLayers;
    return unflatten(multiWeldStartingPoses, layers > 0 ? static_cast<std::size_t>(layers) : 0);
}

std::vector<std::vector<double>> MultiWeldProgramNodeContribution::getMultiWeldStartingJoints()
{
    const short layers = numberOfLayers;
    return unflatten(multiWeldStartingJointAngles, layers > 0 ? static_cast<std::size_t>(layers) : 0);
}

void MultiWeldProgramNodeContribution::setMultiWeldStartingPose(const std::vector<std::vector<double>>& poses)
{
    multiWeldStartingPoses = flatten(poses);
}

void MultiWeldProgramNodeContribution::setMultiWeldStartingJoints(const std::vector<std::vector<double>>& joints)
{
    multiWeldStartingJointAngles = flatten(joints);
}

void MultiWeldProgramNodeContribution::setNodePose(
    const short& index, const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>&)
{
    const short bead = index;
    const std::vector<double> poseCopy = pose;
    const std::vector<double> jointsCopy = joints;
    record("set_pose", [this, bead, poseCopy, jointsCopy] {
        std::vector<bool> taught = allStartPositionEditStatus;
        const short layers = numberOfLayers;
        if (bead < 0 || bead >= layers || static_cast<std::size_t>(bead) >= taught.size())
            return;
        // A bead runs in the frame its weld start was taught in; under a
        // feature the controller cannot invert it stays untaught.
        if (!m_node.placesTaughtPoint(getTitle()))
            return;
        nodeIsDefineHelper = int(nodeIsDefineHelper) + bead;
        // Both lists are sized to the bead count, so the range check above also covers the two
        // index writes below.
        auto poses = getMultiWeldStartingPose();
        auto jointLists = getMultiWeldStartingJoints();
        poses[static_cast<std::size_t>(bead)] = poseCopy;
        jointLists[static_cast<std::size_t>(bead)] = jointsCopy;
        setMultiWeldStartingPose(poses);
        setMultiWeldStartingJoints(jointLists);
        taught[static_cast<std::size_t>(bead)] = true;
        allStartPositionEditStatus = taught;
        // The node becomes defined only once every entry of the list is true: after the first of
        // two beads it is still undefined.
        const std::vector<bool> stored = allStartPositionEditStatus;
        nodeIsDefine = std::all_of(stored.begin(), stored.end(), [](bool entry) { return entry; });
    });
}

// --- paths ----------------------------------------------------------------------------

void MultiWeldProgramNodeContribution::recordCurrentWeldTrajectory()
{
    // Cleared before the search, so that a missing weld start gives an empty path and not the
    // previous one.
    m_weldTrajectory.clear();
    auto startTree = getWeldStartTreeNode();
    const auto start = NodeContext::contributionOf<ArcOwner>(startTree);
    if (!start)
        return;
    m_weldTrajectory.emplace_back("WeldStart", start->seamStartPoint().first);
    // Suppressed segments are recorded too: the pass repeats the seam as it
    // is drawn, whether or not its own segments weld.
    for (const auto& child : startTree->getChildren()) {
        auto node = child->getProgramNode();
        auto contribution = node ? node->getProgramNodeContribution() : nullptr;
        if (const auto segment = std::dynamic_pointer_cast<SeamSegment>(contribution)) {
            for (auto& pose : segment->drawnThrough())
                m_weldTrajectory.push_back(std::move(pose));
        }
    }
}

MultiWeldProgramNodeContribution::Path MultiWeldProgramNodeContribution::getWeldTrajectory()
{
    // Recorded again on each call, so edits to the seam show up at once; the caller gets a copy.
    recordCurrentWeldTrajectory();
    return m_weldTrajectory;
}

// Each entry of the starts must hold at least six numbers. If their count differs from the layers,
// the previous result stays in place.
void MultiWeldProgramNodeContribution::calculateMultiWeldTrajectory(
    const std::vector<std::vector<double>>& starts, const short& layers, const Path& base)
{
    if (static_cast<short>(starts.size()) != layers)
        return;
    const std::size_t n = getWeldTrajectory().size();
    const short storedLayers = numberOfLayers;
    m_multiWeldTrajectory.assign(
        storedLayers > 0 ? static_cast<std::size_t>(storedLayers) : 0, Path(n, NamedPose("INIT", kSixZeros)));
    // Without a weld start in the base path the offset is measured from zero, which makes it the
    // bead's start itself.
    std::vector<double> baseStart = kSixZeros;
    for (const auto& entry : base) {
        if (entry.first == "WeldStart" && entry.second.size() == 6)
            baseStart = entry.second;
    }
    const auto beadStarts = getMultiWeldStartingPose();
    for (short i = 0; i < layers && static_cast<std::size_t>(i) < m_multiWeldTrajectory.size(); ++i) {
        Path& bead = m_multiWeldTrajectory[static_cast<std::size_t>(i)];
        if (bead.empty())
            continue;
        // The first point is the stored start, while the offset comes from the starts passed in;
        // the two agree when both come from getMultiWeldStartingPose, as in
        // getMultiWeldTrajectory.
        bead[0] = NamedPose("WeldStart", beadStarts[static_cast<std::size_t>(i)]);
        std::vector<double> offset(6, 0.0);
        for (int c = 0; c < 6; ++c)
            offset[c] = starts[static_cast<std::size_t>(i)][c] - baseStart[c];
        const Path record = getWeldTrajectory();
        for (std::size_t k = 1; k < n && k < record.size(); ++k) {
            std::vector<double> shifted = record[k].second;
            shifted.resize(6, 0.0);
            // All six components get the plain difference. With a seam start at 0.10 and a bead
            // start at 0.12 in one component, a seam point at 0.30 there becomes 0.32.
            for (int c = 0; c < 6; ++c)
                shifted[c] += offset[c];
            bead[k] = NamedPose(record[k].first, shifted);
        }
    }
}

std::vector<MultiWeldProgramNodeContribution::Path> MultiWeldProgramNodeContribution::getMultiWeldTrajectory()
{
    const Path base = getWeldTrajectory();
    calculateMultiWeldTrajectory(getMultiWeldStartingPose(), numberOfLayers, base);
    return m_multiWeldTrajectory;
}

// --- recorded edits ----------------------------------------------------------------------

void MultiWeldProgramNodeContribution::setStartPositionIndex(const short& index)
{
    // The recorded edit holds this copy and not a reference to the caller's variable; the three
    // setters below do the same.
    const short value = index;
    record("set_current_startPositionIndex", [this, value] { startPositionIndex = value; });
}

void MultiWeldProgramNodeContribution::setMultiWeldTransitionSpeed(const double& speed)
{
    const double value = speed;
    record("set_multiweldtransition_speed", [this, value] { transitionSpeed = value; });
}

void MultiWeldProgramNodeContribution::setEnableProcessParameters(const bool& enable)
{
    const bool value = enable;
    record("set_enableProcessParameters", [this, value] { enableProcessParameters = value; });
}

void MultiWeldProgramNodeContribution::setParameterID(const int& id)
{
    // Stored without a check against the installation's rows; processRowMissing looks it up when
    // the node is asked why it is not defined.
    const int value = id;
    record("set_parameterID", [this, value] { parameterID = value; });
}
