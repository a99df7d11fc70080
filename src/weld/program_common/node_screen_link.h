#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <velk_scope/contribution_provider.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/view_api_provider.h>

#include "program_common/move_field_units.h"

class QPixmap;
class QWidget;

// What a program-node screen reaches through the host, in one place for
// every screen: the node it shows, the unit setting, the keyboards, and the
// teach and move-to requests. The node is asked for afresh at every use: one
// screen serves every node of its type and the host switches between them.
class NodeScreenLink
{
public:
    using Provider = std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>>;
    using Values = std::vector<double>;

    // Pose and TCP offset as x, y, z (m), rx, ry, rz (rad); joint angles in rad.
    struct TaughtPosition
    {
        Values pose;
        Values joints;
        Values tcpOffset;
    };

    explicit NodeScreenLink(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api);

    // The first step of buildUi: keeps the provider and puts the screen into
    // the host's container.
    void attach(long hostContainer, QWidget* screen, Provider provider);

    // The shown node as the screen's node type; null when none is shown.
    template <typename Node>
    Node* node() const
    {
        return m_provider ? dynamic_cast<Node*>(m_provider->get()) : nullptr;
    }

    const std::shared_ptr<tesk::velk_scope::ViewApiProvider>& api() const { return m_api; }
    std::shared_ptr<tesk::velk_scope::SystemApi> system() const;
    std::shared_ptr<tesk::velk_scope::UserInteraction> interaction() const;
    std::shared_ptr<tesk::velk_scope::KeyboardManager> keyboards() const;
    // Millimetres or inches by the host's setting at the time of the call
    // (unit type 0 or 1).
    int unitType() const;
    MoveFieldUnits units() const { return MoveFieldUnits(unitType()); }

    // Lets the user teach a position while a node is shown. The host answers
    // later, when the screen may be gone: onTaught runs only for an accepted
    // position while the screen still stands. Answers whether it asked.
    bool teach(QWidget* screen, std::function<void(const TaughtPosition&)> onTaught) const;
    // The host's hold-to-move dialog towards a pose (MoveL) or joint angles
    // (MoveJ). A target without six values, one that was never taught or
    // could not be computed, asks for nothing. Answers whether it asked.
    bool moveLineTo(const Values& pose) const;
    bool moveJointTo(const Values& joints) const;
    // The host's picture of the robot in that posture; null without one.
    QPixmap* robotPicture(const Values& joints, const Values& pose) const;

private:
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    Provider m_provider;
};
