#pragma once

#include "controller_link.h"

#include <velk_scope/user_interaction.h>

#include <QPointer>

#include <functional>
#include <memory>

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

private:
    using Job = std::function<void(ControllerLink&)>;
    void runOnController(Job job);
    void deliver(std::function<void()> onGuiThread);
    void requestMove(std::function<ControllerLink::MoveResult(ControllerLink&)> move, MoveCallback callback);

    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
    std::shared_ptr<tesk::velk_scope::SystemApi> m_system;
    QPointer<QWidget> m_dialogParent;
    // Lives on the GUI thread; deliveries go through it and die with it.
    std::unique_ptr<QObject> m_gui;
    QThread* m_thread = nullptr;
    // Lives on m_thread; owns the link there.
    QObject* m_worker = nullptr;
    std::shared_ptr<ControllerLink> m_link;
};
