#include "controller_user_interaction.h"

#include "teach_position_dialog.h"

#include <velk_scope/system_api.h>

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtDebug>

namespace {
// How often an open teach dialog re-reads the robot, so jogging shows at once.
constexpr int kTeachRefreshMs = 300;
} // namespace

ControllerUserInteraction::ControllerUserInteraction(ControllerLink::Settings settings,
    std::shared_ptr<tesk::velk_scope::KeyboardManager> keyboards, std::shared_ptr<tesk::velk_scope::SystemApi> system)
    : m_keyboards(std::move(keyboards))
    , m_system(std::move(system))
    , m_gui(std::make_unique<QObject>())
    , m_thread(new QThread)
    , m_worker(new QObject)
    , m_link(std::make_shared<ControllerLink>(std::move(settings)))
{
    m_thread->setObjectName(QStringLiteral("controller"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

ControllerUserInteraction::~ControllerUserInteraction()
{
    // Stop a move in hand rather than wait for the robot to arrive, drop the
    // queued jobs, then free the link on this thread.
    m_link->cancel();
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

void ControllerUserInteraction::setDialogParent(QWidget* parent)
{
    m_dialogParent = parent;
}

void ControllerUserInteraction::setKeyboardManager(std::shared_ptr<tesk::velk_scope::KeyboardManager> keyboards)
{
    m_keyboards = std::move(keyboards);
}

std::shared_ptr<tesk::velk_scope::KeyboardManager> ControllerUserInteraction::getKeyboardManager()
{
    return m_keyboards;
}

void ControllerUserInteraction::runOnController(Job job)
{
    std::shared_ptr<ControllerLink> link = m_link;
    QMetaObject::invokeMethod(
        m_worker, [link, job = std::move(job)] { job(*link); }, Qt::QueuedConnection);
}

void ControllerUserInteraction::deliver(std::function<void()> onGuiThread)
{
    QMetaObject::invokeMethod(m_gui.get(), std::move(onGuiThread), Qt::QueuedConnection);
}

void ControllerUserInteraction::getUserDefinedRobotPosition(PositionCallback callback)
{
    auto* dialog = new TeachPositionDialog(m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setInchUnits(m_system && m_system->getUnitType() == tesk::velk_scope::SystemApi::INCH);
    QPointer<TeachPositionDialog> guarded(dialog);

    // One read at a time: a slow controller must not pile requests up.
    auto reading = std::make_shared<bool>(false);
    auto refresh = [this, guarded, reading] {
        if (*reading || !guarded)
            return;
        *reading = true;
        runOnController([this, guarded, reading](ControllerLink& link) {
            RobotSnapshot snapshot = link.readSnapshot();
            deliver([guarded, reading, snapshot] {
                *reading = false;
                if (guarded)
                    guarded->showSnapshot(snapshot);
            });
        });
    };
    auto* timer = new QTimer(dialog);
    timer->setInterval(kTeachRefreshMs);
    QObject::connect(timer, &QTimer::timeout, m_gui.get(), refresh);

    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, timer, callback](int result) {
        timer->stop();
        const RobotSnapshot& taught = dialog->shownSnapshot();
        if (!callback)
            return;
        if (result == QDialog::Accepted && taught.isValid())
            callback(true, taught.pose, taught.jointPositions, taught.tcpOffset);
        else
            callback(false, {}, {}, {});
    });

    refresh();
    timer->start();
    dialog->open();
}

void ControllerUserInteraction::requestMove(
    std::function<ControllerLink::MoveResult(ControllerLink&)> move, MoveCallback callback)
{
    auto shared = std::make_shared<MoveCallback>(std::move(callback));
    runOnController([this, move = std::move(move), shared](ControllerLink& link) {
        const ControllerLink::MoveResult result = move(link);
        if (!result.error.empty())
            qWarning().noquote() << "Move request failed:" << QString::fromStdString(result.error);
        deliver([shared, result] {
            if (*shared)
                (*shared)(result.reached, result.code);
        });
    });
}

void ControllerUserInteraction::requestUserToMoveJoint(const std::vector<double>& jointPositions, MoveCallback callback)
{
    requestMove([jointPositions](ControllerLink& link) { return link.moveJoint(jointPositions); }, std::move(callback));
}

void ControllerUserInteraction::requestUserToMoveLine(const std::vector<double>& pose, MoveCallback callback)
{
    requestMove([pose](ControllerLink& link) { return link.moveLine(pose); }, std::move(callback));
}

QPixmap* ControllerUserInteraction::getRobotThumb(const std::vector<double>&, const std::vector<double>&)
{
    return nullptr;
}
