/*
 * Gives a screen its access to the host through the API provider passed in at construction and the
 * node provider stored by attach. Each query walks from m_api to the object it needs and answers
 * null, 0 or false when a step on the way is missing, so callers must test the result. Nothing
 * fetched on the way is kept between calls.
 */
#include "program_common/node_screen_link.h"

#include <QPointer>
#include <QWidget>

#include <velk_scope/system_api.h>
#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include "program_common/node_screen_placement.h"

using namespace tesk::velk_scope;

namespace {

// Both kinds of move target are checked against this length: x, y, z, rx, ry, rz for a pose, and
// the list of joint angles.
constexpr std::size_t kPoseValues = 6;

} // namespace

NodeScreenLink::NodeScreenLink(std::shared_ptr<ViewApiProvider> api)
    : m_api(std::move(api))
{ }

void NodeScreenLink::attach(long hostContainer, QWidget* screen, Provider provider)
{
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(hostContainer, screen);
}

std::shared_ptr<SystemApi> NodeScreenLink::system() const
{
    return m_api ? m_api->getSystemApi() : nullptr;
}

std::shared_ptr<UserInteraction> NodeScreenLink::interaction() const
{
    const auto ui = m_api ? m_api->getUserInterfaceApi() : nullptr;
    return ui ? ui->getUserInteraction() : nullptr;
}

std::shared_ptr<KeyboardManager> NodeScreenLink::keyboards() const
{
    const auto host = interaction();
    return host ? host->getKeyboardManager() : nullptr;
}

int NodeScreenLink::unitType() const
{
    const auto settings = system();
    return settings ? int(settings->getUnitType()) : 0;
}

bool NodeScreenLink::teach(QWidget* screen, std::function<void(const TaughtPosition&)> onTaught) const
{
    const auto host = interaction();
    if (!host || !m_provider || !m_provider->get())
        return false;
    // QPointer turns null when the widget is destroyed, which the callback can test; a captured
    // raw pointer would dangle.
    QPointer<QWidget> standing(screen);
    host->getUserDefinedRobotPosition(
        [standing, onTaught = std::move(onTaught)](bool accepted, Values pose, Values joints, Values tcpOffset) {
            if (accepted && standing)
                onTaught({std::move(pose), std::move(joints), std::move(tcpOffset)});
        });
    return true;
}

bool NodeScreenLink::moveLineTo(const Values& pose) const
{
    const auto host = interaction();
    if (!host || pose.size() != kPoseValues)
        return false;
    // The outcome is ignored, so true means only that the host was asked, not that the robot
    // arrived.
    host->requestUserToMoveLine(pose, [](bool, int) {});
    return true;
}

bool NodeScreenLink::moveJointTo(const Values& joints) const
{
    const auto host = interaction();
    if (!host || joints.size() != kPoseValues)
        return false;
    host->requestUserToMoveJoint(joints, [](bool, int) {});
    return true;
}

QPixmap* NodeScreenLink::robotPicture(const Values& joints, const Values& pose) const
{
    const auto host = interaction();
    return host ? host->getRobotThumb(joints, pose) : nullptr;
}
