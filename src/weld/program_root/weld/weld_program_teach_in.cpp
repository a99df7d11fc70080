// The torch-button teach-in of the weld program root: the buttons wired to
// the controller's standard inputs, and the operations through which a press
// teaches or adds the next point of the program.

#include <QDebug>
#include <functional>
#include <optional>

#include <velk_scope/digital_io_filter.h>

#include "foundation/weld_log.h"
#include "installation/weld_installation_node.h"
#include "program_common/controller_call.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_view.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

namespace {

// Index of each standard button in the remembered button states.
enum Button { ArcStart = 0, ArcEnd, ArcPoint, LinePoint, NewWeldProcess, Run, Clear, ArcControl };

constexpr int kTeachInIntervalMs = 300;

bool definedAt(const std::shared_ptr<tesk::velk_scope::TreeNode>& tree)
{
    const auto node = tree ? tree->getProgramNode() : nullptr;
    const auto contribution = node ? node->getProgramNodeContribution() : nullptr;
    return contribution && contribution->isDefined();
}

// Whether `add` gave `parent` a further child.
bool addsChild(const std::shared_ptr<tesk::velk_scope::TreeNode>& parent, const std::function<void()>& add)
{
    const std::size_t before = parent ? parent->getChildren().size() : 0;
    add();
    return parent && parent->getChildren().size() > before;
}

} // namespace

void WeldProgramNodeContribution::updateTheTimerStatus()
{
    const auto install = getInstall();
    if (!install || !m_view)
        return;
    if (install->isIOMethod)
        m_view->startTeachInTimer(kTeachInIntervalMs);
    else
        m_view->stopTeachInTimer();
}

bool WeldProgramNodeContribution::readButton(int button, short inputIndex)
{
    if (m_digitalInputs.empty())
        return false;
    if (inputIndex < 0 || inputIndex >= short(m_digitalInputs.size()) || !m_digitalInputs[std::size_t(inputIndex)])
        return false;
    // An input that cannot be read leaves the button as it was: no edge.
    const auto read
        = ControllerCall::orElse(QStringLiteral("teach-in: reading the button input"), std::optional<bool>(), [&] {
              return std::optional<bool>(m_digitalInputs[std::size_t(inputIndex)]->getValueStr() == std::to_string(1));
          });
    if (!read)
        return false;
    const bool pressed = *read;
    if (pressed == m_buttonStates[std::size_t(button)])
        return false;
    m_buttonStates[std::size_t(button)] = pressed;
    return pressed;
}

bool WeldProgramNodeContribution::obtainTheStatusOfTheArcStartCommand()
{
    const auto install = getInstall();
    if (!install)
        return false;
    // Only this query lists the inputs afresh; the others read that list.
    m_digitalInputs = install->getDigitIos(tesk::velk_scope::DigitalIoFilter(0, true));
    return readButton(ArcStart, install->arStartCommand);
}

bool WeldProgramNodeContribution::obtainTheStatusOfTheArcExtinguishingCommand()
{
    const auto install = getInstall();
    return install && readButton(ArcEnd, install->arcExtinguishing);
}

bool WeldProgramNodeContribution::obtainArcCommandStatus()
{
    const auto install = getInstall();
    return install && readButton(ArcPoint, install->arcCommand);
}

bool WeldProgramNodeContribution::getLineCommandStatus()
{
    const auto install = getInstall();
    return install && readButton(LinePoint, install->lineCommand);
}

bool WeldProgramNodeContribution::obtainTheStatusOfAddingProjectInstructions()
{
    const auto install = getInstall();
    return install && readButton(NewWeldProcess, install->newWeldingProcess);
}

bool WeldProgramNodeContribution::getStartupCommandStatus()
{
    const auto install = getInstall();
    return install && readButton(Run, install->run);
}

bool WeldProgramNodeContribution::getOneClickClearCommand()
{
    const auto install = getInstall();
    return install && readButton(Clear, install->oneClickClear);
}

bool WeldProgramNodeContribution::obtainArcStartStatus()
{
    const auto install = getInstall();
    return install && readButton(ArcControl, install->arcControl);
}

std::shared_ptr<tesk::velk_scope::TreeNode> WeldProgramNodeContribution::weldStartOfCurrentPattern() const
{
    const short position = const_cast<WeldProgramNodeContribution*>(this)->obtainArcStartingPointSubscript();
    return position < 0 ? nullptr : childAt(currentWeldPattern(), position);
}

std::shared_ptr<tesk::velk_scope::TreeNode> WeldProgramNodeContribution::neighbourOfWeldStart(int offset) const
{
    const short position = const_cast<WeldProgramNodeContribution*>(this)->obtainArcStartingPointSubscript();
    return position < 0 ? nullptr : childAt(currentWeldPattern(), position + offset);
}

bool WeldProgramNodeContribution::determineWhetherSafetyPointsAreDefined()
{
    return definedAt(childAt(m_treeNode, 0));
}

bool WeldProgramNodeContribution::determineIfAdjacentPointsAreEnabled()
{
    return definedAt(childAt(currentWeldPattern(), 0));
}

bool WeldProgramNodeContribution::determineWhetherTheArcStartingPointIsEnabled()
{
    // Taught is enough for the torch to go on with the seam: a weld start
    // that waits for a process row the installation holds keeps the run
    // from starting, not the teaching of its segments and exit.
    const auto weldStart = NodeContext::contributionOf<WeldStartProgramNodeContribution>(weldStartOfCurrentPattern());
    return weldStart && weldStart->untaughtPoint().empty();
}

bool WeldProgramNodeContribution::determineExitPointConditions()
{
    const auto weldStart = weldStartOfCurrentPattern();
    return weldStart && !weldStart->getChildren().empty();
}

bool WeldProgramNodeContribution::determineWhetherTheFirstExitPointIsEnabled()
{
    return definedAt(neighbourOfWeldStart(1));
}

void WeldProgramNodeContribution::buttonAddProgram()
{
    const auto install = getInstall();
    if (!install)
        return;
    // The success pulse tells the operator at the torch that the press
    // taught something: a point now defined, a node added, a state taken.
    // A press that leaves the program as it was (a point the node still
    // does not take, a node that could not be added) gives none.
    const auto pulseIf = [&install](bool taught) {
        if (taught)
            install->buttonAddedSuccessfully();
    };
    if (getOneClickClearCommand()) {
        oneClickClear();
        install->buttonAddedSuccessfully();
        return;
    }
    if (getStartupCommandStatus()) {
        install->robotArmMovement();
        install->buttonAddedSuccessfully();
        return;
    }
    if (obtainArcStartStatus()) {
        updateRunningStatus();
        install->setArcOperationStatus(!bool(weldImitateRun));
        install->buttonAddedSuccessfully();
        return;
    }

    const bool line = getLineCommandStatus();
    // The robot is read only for a press that teaches a point: each reading
    // is a request to the controller, on the window's thread, and the
    // teach-in tick comes every 300 ms.
    struct Robot
    {
        Point pose, joints, tcpOffset;
    };
    std::optional<Robot> read;
    const auto robot = [&]() -> const Robot& {
        if (!read)
            read = Robot{
                install->getRobotCurrentPose(), install->getRobotCurrentJoints(), install->getRobotCurrentTcpOffset()};
        return *read;
    };

    // The states of the pattern the torch teaches now: an undo may have
    // handed it back to another one since the last press.
    std::array<bool, 3>& states = liveTeachStates();
    if (obtainTheStatusOfTheArcStartCommand()) {
        if (currentWeldIndex() != 0 && determineIfAdjacentPointsAreEnabled()) {
            states[0] = true;
            states[1] = false;
            install->buttonAddedSuccessfully();
        }
        return;
    }
    if (obtainTheStatusOfTheArcExtinguishingCommand()) {
        states[0] = false;
        states[1] = true;
        install->buttonAddedSuccessfully();
        return;
    }
    if (line && currentWeldIndex() == 0) {
        assignSafetypoints(robot().pose, robot().joints, robot().tcpOffset);
        pulseIf(determineWhetherSafetyPointsAreDefined());
        return;
    }
    if (obtainTheStatusOfAddingProjectInstructions()
        && (currentWeldIndex() == 0 || determineWhetherTheFirstExitPointIsEnabled())) {
        // The new pattern is taught from its first point; the one before
        // keeps its states for an undo that hands the torch back to it.
        pulseIf(addsChild(m_treeNode, [this] { addWeldProcess(); }));
        return;
    }
    if (line && !states[0]) {
        if (!determineWhetherTheArcStartingPointIsEnabled()) {
            if (determineIfAdjacentPointsAreEnabled()) {
                pulseIf(addsChild(currentWeldPattern(),
                    [&] { addProximityPoints(robot().pose, robot().joints, robot().tcpOffset); }));
            } else {
                adjacentPointOfAssignment(robot().pose, robot().joints, robot().tcpOffset);
                pulseIf(determineIfAdjacentPointsAreEnabled());
            }
            return;
        }
        // The weld start is taught already: the press may be an arc point.
    } else if (line && states[0]) {
        if (!determineWhetherTheArcStartingPointIsEnabled()) {
            assignArcStartingPoint(robot().pose, robot().joints, robot().tcpOffset);
            pulseIf(determineWhetherTheArcStartingPointIsEnabled());
            qCDebug(weldLog) << "赋值起弧点";
        } else {
            pulseIf(addsChild(weldStartOfCurrentPattern(), [this] { addLinearPoints(); }));
        }
        return;
    }
    if (obtainArcCommandStatus() && determineWhetherTheArcStartingPointIsEnabled()) {
        // The next arc point is the end point only once a via point was
        // taken.
        if (states[2]) {
            if (buttonAddArcEndPoint(robot().pose, robot().joints, robot().tcpOffset))
                states[2] = false;
            pulseIf(!states[2]);
        } else {
            states[2] = addsChild(weldStartOfCurrentPattern(),
                [&] { buttonAddArcMiddlePoint(robot().pose, robot().joints, robot().tcpOffset); });
            pulseIf(states[2]);
        }
        return;
    }
    if (line && states[1]) {
        if (determineWhetherTheFirstExitPointIsEnabled()) {
            pulseIf(addsChild(
                currentWeldPattern(), [&] { addExitPoint(robot().pose, robot().joints, robot().tcpOffset); }));
        } else {
            assignmentExitPoint(robot().pose, robot().joints, robot().tcpOffset);
            pulseIf(determineWhetherTheFirstExitPointIsEnabled());
        }
    }
}
