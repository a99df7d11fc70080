/*
 * Stores each teach or move request as a callback and returns at once; the callback runs later,
 * inside answerPosition() or answerMove(). There is one slot for positions and one for moves, so a
 * new request of a kind replaces a pending one, whose callback is dropped without being called
 * here.
 */
#pragma once

#include <memory>
#include <vector>

#include <velk_scope/user_interaction.h>

namespace tesk::velk_scope {

// A UserInteraction without a robot, for tests and for a host without a
// controller: each request waits until the test answers it.
class ScriptedUserInteraction : public UserInteraction
{
public:
    explicit ScriptedUserInteraction(std::shared_ptr<KeyboardManager> keyboards)
        : m_keyboards(std::move(keyboards))
    { }

    std::shared_ptr<KeyboardManager> getKeyboardManager() override { return m_keyboards; }
    void getUserDefinedRobotPosition(PositionCallback callback) override { m_position = std::move(callback); }
    void requestUserToMoveJoint(const std::vector<double>& jointPositions, MoveCallback callback) override
    {
        m_moveJointTarget = jointPositions;
        m_move = std::move(callback);
    }
    void requestUserToMoveLine(const std::vector<double>& pose, MoveCallback callback) override
    {
        m_moveLineTarget = pose;
        // Joint and line moves share this slot: a line request made while a joint move is pending
        // takes its place, and answerMove() then answers the line request alone.
        m_move = std::move(callback);
    }
    QPixmap* getRobotThumb(const std::vector<double>&, const std::vector<double>&) override { return nullptr; }

    bool hasPendingPosition() const { return static_cast<bool>(m_position); }
    bool hasPendingMove() const { return static_cast<bool>(m_move); }
    // Empty before the first joint request, and kept after the move is answered.
    const std::vector<double>& lastMoveJointTarget() const { return m_moveJointTarget; }
    const std::vector<double>& lastMoveLineTarget() const { return m_moveLineTarget; }

    // Answers the pending teach request; false when there is none.
    bool answerPosition(bool accepted, std::vector<double> pose = std::vector<double>(6, 0.0),
        std::vector<double> joints = std::vector<double>(6, 0.0),
        std::vector<double> tcpOffset = std::vector<double>(6, 0.0))
    {
        // The slot is emptied before the callback runs, so a callback that makes the next request
        // at once fills it anew and that request stays pending. The explicit null is needed
        // because a moved-from std::function is left in an unspecified state.
        auto callback = std::move(m_position);
        m_position = nullptr;
        if (!callback)
            return false;
        callback(accepted, std::move(pose), std::move(joints), std::move(tcpOffset));
        return true;
    }
    // Answers the pending move request; false when there is none.
    bool answerMove(bool reached, int code = 0)
    {
        auto callback = std::move(m_move);
        m_move = nullptr;
        if (!callback)
            return false;
        callback(reached, code);
        return true;
    }

private:
    std::shared_ptr<KeyboardManager> m_keyboards;
    PositionCallback m_position;
    MoveCallback m_move;
    std::vector<double> m_moveJointTarget;
    std::vector<double> m_moveLineTarget;
};

} // namespace tesk::velk_scope
