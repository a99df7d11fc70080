#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include <velk_scope/user_interaction.h>

#include "controller_link.h"

class QObject;
class QThread;
class QWidget;

namespace tesk::velk_scope {
class SystemApi;
}

// The pendant's robot interaction, backed by the controller. The controller is
// only ever talked to on a worker thread, so a slow or absent controller never
// blocks the screens; every callback is delivered on the GUI thread, once.
class ControllerUserInteraction : public tesk::velk_scope::UserInteraction
{
public:
    ControllerUserInteraction(ControllerLink::Settings settings,
        std::shared_ptr<tesk::velk_scope::KeyboardManager> keyboards,
        std::shared_ptr<tesk::velk_scope::SystemApi> system);
    ~ControllerUserInteraction() override;

    // Window the teach dialogs belong to; may be null.
    void setDialogParent(QWidget* parent);
    void setKeyboardManager(std::shared_ptr<tesk::velk_scope::KeyboardManager> keyboards);

    std::shared_ptr<tesk::velk_scope::KeyboardManager> getKeyboardManager() override;
    void getUserDefinedRobotPosition(PositionCallback callback) override;
    void requestUserToMoveJoint(const std::vector<double>& jointPositions, MoveCallback callback) override;
    void requestUserToMoveLine(const std::vector<double>& pose, MoveCallback callback) override;
    // The pendant has no robot pictures.
    QPixmap* getRobotThumb(const std::vector<double>& jointPositions, const std::vector<double>& pose) override;

    // Stops any robot motion this pendant started, at once: the window's
    // Stop and Escape.
    void stopMotion();

private:
    using Job = std::function<void(ControllerLink&)>;
    void runOnController(Job job);
    void deliver(std::function<void()> onGuiThread);
    using Move = std::function<ControllerLink::MoveResult(ControllerLink&, ControllerLink::MotionTicket)>;
    // Opens the hold-to-move dialog for `move`; `callback` is answered once.
    void requestMove(const QString& target, Move move, MoveCallback callback);
    // A jog step of the teach dialog: runs while nothing else moves.
    void jog(Move step);

    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
    std::shared_ptr<tesk::velk_scope::SystemApi> m_system;
    QPointer<QWidget> m_dialogParent;
    // Lives on the GUI thread; deliveries go through it and die with it.
    std::unique_ptr<QObject> m_gui;
    QThread* m_thread = nullptr;
    // Lives on m_thread; owns the link there.
    QObject* m_worker = nullptr;
    std::shared_ptr<ControllerLink> m_link;
    // Open move dialogs: they go with the pendant.
    std::vector<QPointer<QWidget>> m_moveDialogs;
};
