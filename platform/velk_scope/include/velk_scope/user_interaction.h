#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <velk_scope/keyboard_manager.h>

class QPixmap;

namespace tesk::velk_scope {

// Asks the user to do something with the robot. Implemented by the pendant,
// which has the controller.
class UserInteraction
{
public:
    // accepted false when the user cancelled; pose and TCP offset as
    // x, y, z (m), rx, ry, rz (rad); joint angles in radians.
    using PositionCallback = std::function<void(
        bool accepted, std::vector<double> pose, std::vector<double> jointPositions, std::vector<double> tcpOffset)>;
    // reached true when the robot got to the target; the code is the host's.
    using MoveCallback = std::function<void(bool reached, int code)>;

    virtual ~UserInteraction() = default;

    virtual std::shared_ptr<KeyboardManager> getKeyboardManager() = 0;
    // Lets the user teach a position; the callback runs once, on the GUI thread.
    virtual void getUserDefinedRobotPosition(PositionCallback callback) = 0;
    // Lets the user drive the robot to a target; the callback runs once, on the GUI thread.
    virtual void requestUserToMoveJoint(const std::vector<double>& jointPositions, MoveCallback callback) = 0;
    virtual void requestUserToMoveLine(const std::vector<double>& pose, MoveCallback callback) = 0;
    // A picture of the robot in that posture, owned by the host; may be null.
    virtual QPixmap* getRobotThumb(const std::vector<double>& jointPositions, const std::vector<double>& pose) = 0;
};

} // namespace tesk::velk_scope
