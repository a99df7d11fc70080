// The teach-in side of the weld program root's screen: the timer tick and
// the two buttons wired to the tool's inputs.

#include <QDebug>
#include <optional>

#include <velk_scope/digital_io_filter.h>

#include "foundation/weld_log.h"
#include "installation/weld_installation_node.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_view.h"

namespace {

// The tool has at most four digital inputs.
constexpr int kLastToolInput = 3;

// Turns presses of the tool's line and arc buttons into teach steps on the weld root. The
// installation settings decide whether a tick goes to the root's own button handling or to the
// tool inputs read here. On the tool path each press is latched until its input reads 0, and the
// root's present state selects the step, so the same button teaches different points as the
// program grows. The arc button additionally alternates between middle and end point through a
// member flag that outlasts the tick.
std::shared_ptr<tesk::velk_scope::Io> inputAt(
    const std::vector<std::shared_ptr<tesk::velk_scope::Io>>& inputs, int index)
{
    if (index < 0 || index >= int(inputs.size()))
        return nullptr;
    return inputs[std::size_t(index)];
}

} // namespace

void WeldProgramNodeView::addingWaypointsToPeripherals()
{
    const auto root = contribution();
    if (!root)
        return;
    const auto install = root->getInstall();
    if (!install)
        return;
    if (install->enableToolIo)
        toolIoProcessing();
    else
        ordinaryIOProcessing();
}

void WeldProgramNodeView::ordinaryIOProcessing()
{
    if (const auto root = contribution())
        root->buttonAddProgram();
}

void WeldProgramNodeView::toolIoProcessing()
{
    const auto root = contribution();
    const auto install = root ? root->getInstall() : nullptr;
    if (!install)
        return;
    try {
        // The robot is read only for a press that teaches: each reading is
        // a request to the controller, on the window's thread, and the tick
        // comes every 300 ms.
        struct Robot
        {
            std::vector<double> pose, joints, tcpOffset;
        };
        std::optional<Robot> read;
        // Read at first use and then reused, so a proximity point and an arc point taught in the
        // same tick come from one reading.
        const auto robot = [&]() -> const Robot& {
            if (!read)
                read = Robot{install->getRobotCurrentPose(), install->getRobotCurrentJoints(),
                    install->getRobotCurrentTcpOffset()};
            return *read;
        };
        const auto inputs = install->getDigitIos(tesk::velk_scope::DigitalIoFilter(1, true));

        const int lineIndex = install->addLineIoPort;
        const int arcIndex = install->addArcIoPort;
        // Only numbers above the limit are logged; a negative one, or one beyond the inputs
        // delivered, gives a null input and ends the tick silently.
        if (lineIndex > kLastToolInput || arcIndex > kLastToolInput) {
            qCDebug(weldLog) << "Welding button number setting error";
            return;
        }
        const auto lineInput = inputAt(inputs, lineIndex);
        const auto arcInput = inputAt(inputs, arcIndex);
        if (!lineInput || !arcInput)
            return;

        const std::string lineValue = lineInput->getValueStr();
        const std::string arcValue = arcInput->getValueStr();
        // A release re-arms the button. For the readings 0, 1, 1, 0, 1 over five ticks, the second
        // and the fifth act and the third is ignored. Both releases are handled before the press
        // branches, whose early returns would otherwise skip them.
        if (lineValue == "0")
            m_lineButtonLatched = false;
        if (arcValue == "0")
            m_arcButtonLatched = false;

        if (lineValue == "1") {
            // While the line button stays down the tick ends here, so the arc button is not looked
            // at either.
            if (m_lineButtonLatched)
                return;
            m_lineButtonLatched = true;
            // Each press carries out the first step still open: safe point, weld pattern, approach
            // point, then exit or proximity point. The order matters, as the later steps need the
            // nodes the earlier ones provide.
            if (!root->determineWhetherSafetyPointsAreDefined()) {
                root->assignSafetypoints(robot().pose, robot().joints, robot().tcpOffset);
                return;
            }
            if (!root->determineWhetherTheProjectNodeExists()) {
                root->addWeldProcess();
                return;
            }
            if (!root->determineIfAdjacentPointsAreEnabled()) {
                root->adjacentPointOfAssignment(robot().pose, robot().joints, robot().tcpOffset);
                return;
            }
            if (root->determineExitPointConditions()) {
                // The first exit press sets the node's pose; later ones add further points to it.
                if (!root->determineWhetherTheFirstExitPointIsEnabled())
                    root->assignmentExitPoint(robot().pose, robot().joints, robot().tcpOffset);
                else
                    root->addExitPoint(robot().pose, robot().joints, robot().tcpOffset);
                return;
            }
            // No seam yet: one more approach point, and the arc button may
            // act in the same tick.
            root->addProximityPoints(robot().pose, robot().joints, robot().tcpOffset);
        }

        if (!root->determineWhetherTheProjectNodeExists() || arcValue != "1")
            return;
        // Once the first exit point is taught, the seam takes no more points from the arc button.
        // This comes before the latch is set, so such a press changes nothing.
        if (root->determineWhetherTheFirstExitPointIsEnabled())
            return;
        if (m_arcButtonLatched)
            return;
        m_arcButtonLatched = true;
        if (!root->determineWhetherTheArcStartingPointIsEnabled()) {
            root->assignArcStartingPoint(robot().pose, robot().joints, robot().tcpOffset);
            return;
        }
        // The state selects the segment type: off, each press adds one linear point; on, an arc
        // takes two presses, the first for its middle point and the second for its end point.
        if (!m_arcState) {
            root->addLinearPoints();
            return;
        }
        if (!m_arcEndPointNext) {
            root->buttonAddArcMiddlePoint(robot().pose, robot().joints, robot().tcpOffset);
            m_arcEndPointNext = true;
        } else {
            root->buttonAddArcEndPoint(robot().pose, robot().joints, robot().tcpOffset);
            m_arcEndPointNext = false;
        }
    } catch (const std::exception& error) {
        // Keeps a failed reading or teach step from escaping the tick. The latch was set before
        // the robot was read, so a held button does not repeat the attempt; it takes a release and
        // a new press.
        qWarning() << "{weld} teach-in:" << error.what();
    }
}

void WeldProgramNodeView::openForceControl()
{
    const auto root = contribution();
    const auto install = root ? root->getInstall() : nullptr;
    if (!install)
        return;
    const auto inputs = install->getDigitIos(tesk::velk_scope::DigitalIoFilter(0, true));
    // The value is only logged, and a port without a matching input logs nothing.
    if (const auto input = inputAt(inputs, short(install->forceControlEnableIoPort)))
        qCDebug(weldLog) << "force control input:" << QString::fromStdString(input->getValueStr());
}
