/*
 * Runs the pendant's teach and move dialogs against the robot across two threads. Dialog signals
 * arrive on the GUI thread and become jobs, which runOnController() queues to the one worker
 * thread; results go back through deliver() to the GUI thread, where dialogs are updated and
 * callers answered. Stops bypass that queue and go straight to the link. Dialogs open without
 * blocking and may close while a job still runs, hence the guarded pointers.
 */
#include "controller_user_interaction.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <utility>

#include <velk_scope/system_api.h>
#include <velk_sdk/velk_exception.h>

#include "move_dialog.h"
#include "teach_position_dialog.h"

namespace {
// How often an open teach dialog re-reads the robot, so jogging shows at once.
constexpr int kTeachRefreshMs = 300;
} // namespace

// Must run on the GUI thread: m_gui belongs to the thread that makes it, and deliveries run there.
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
    // The worker has no parent because Qt refuses to move an object that has one. Jobs run in the
    // thread the worker lives in, so it moves before any can be queued.
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

ControllerUserInteraction::~ControllerUserInteraction()
{
    // Stop a move in hand rather than wait for the robot to arrive, drop the
    // queued jobs, then free the link on this thread.
    m_link->cancel();
    for (const auto& dialog : m_moveDialogs)
        delete dialog.data();
    m_thread->quit();
    // A job in hand still uses m_gui through deliver(), so no member may go before that job has
    // returned.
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
    // The job holds its own share of the link. Jobs run one at a time in the order queued, so a
    // long move holds back the reads behind it.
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
    // The flag is set and cleared on the GUI thread alone, so it needs no lock. If a read takes
    // 1000 ms, the ticks at 300, 600 and 900 ms return at once and the one at 1200 ms starts the
    // next read.
    auto refresh = [this, guarded, reading] {
        if (*reading || !guarded)
            return;
        *reading = true;
        runOnController([this, guarded, reading](ControllerLink& link) {
            RobotSnapshot snapshot = link.readSnapshot();
            deliver([guarded, reading, snapshot] {
                *reading = false;
                // Tested on the thread that deletes the dialog, so it cannot vanish between the
                // test and the call.
                if (guarded)
                    guarded->showSnapshot(snapshot);
            });
        });
    };
    auto* timer = new QTimer(dialog);
    timer->setInterval(kTeachRefreshMs);
    QObject::connect(timer, &QTimer::timeout, m_gui.get(), refresh);
    QObject::connect(
        dialog, &TeachPositionDialog::jogRequested, m_gui.get(), [this](bool joints, int axis, double step) {
            jog([joints, axis, step](ControllerLink& link, ControllerLink::MotionTicket ticket) {
                return joints ? link.jogJoint(axis, step, ticket) : link.jogBase(axis, step, ticket);
            });
        });
    // Closing the dialog stops a jog step still under way.
    QObject::connect(dialog, &QDialog::finished, m_gui.get(), [this] { m_link->stopMotion(); });

    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, timer, callback](int result) {
        timer->stop();
        const RobotSnapshot& taught = dialog->shownSnapshot();
        if (!callback)
            return;
        // Accepting is not enough: without a valid snapshot the caller gets the same answer as on
        // cancel. The values are those last shown, not a fresh read.
        if (result == QDialog::Accepted && taught.isValid())
            callback(true, taught.pose, taught.jointPositions, taught.tcpOffset);
        else
            callback(false, {}, {}, {});
    });

    refresh();
    timer->start();
    dialog->open();
}

void ControllerUserInteraction::stopMotion()
{
    // Queued like a job, the stop would wait for the very motion it is to end.
    m_link->stopMotion();
}

void ControllerUserInteraction::requestMove(const QString& target, Move move, MoveCallback callback)
{
    auto* dialog = new MoveDialog(target, m_dialogParent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_moveDialogs.erase(std::remove(m_moveDialogs.begin(), m_moveDialogs.end(), nullptr), m_moveDialogs.end());
    m_moveDialogs.emplace_back(dialog);
    QPointer<MoveDialog> guarded(dialog);

    // The node hears once: that the robot arrived, that it cannot, or that
    // the user closed the dialog before it arrived.
    auto answer = std::make_shared<MoveCallback>(std::move(callback));
    // The callback is emptied before it is called, so the first outcome uses it up and later ones
    // find nothing.
    auto reply = [answer](bool reached, int code) {
        if (*answer)
            std::exchange(*answer, nullptr)(reached, code);
    };

    QObject::connect(dialog, &MoveDialog::holdStarted, m_gui.get(), [this, guarded, move, reply] {
        // Taken at the press, not in the job: the job may wait in the queue, and a ticket taken
        // when it runs would be newer than a stop made meanwhile.
        const ControllerLink::MotionTicket ticket = m_link->motionTicket();
        if (guarded)
            guarded->showMoving();
        runOnController([this, guarded, move, reply, ticket](ControllerLink& link) {
            const ControllerLink::MoveResult result = move(link, ticket);
            if (!result.error.empty() && !result.stopped)
                qWarning().noquote() << "Move request failed:" << QString::fromStdString(result.error);
            deliver([guarded, reply, result] {
                if (result.reached) {
                    // Must precede accept(), which emits finished: that handler replies false and
                    // would report an arrival as a failure.
                    reply(true, 0);
                    if (guarded)
                        guarded->accept();
                } else if (result.stopped) {
                    // No reply here: the dialog stays open for another hold, so the answer is
                    // still owed.
                    if (guarded)
                        guarded->showStopped();
                } else {
                    reply(false, result.code);
                    if (guarded)
                        guarded->showFailed(QString::fromStdString(result.error));
                }
            });
        });
    });
    QObject::connect(dialog, &MoveDialog::holdEnded, m_gui.get(), [this] { m_link->stopMotion(); });
    QObject::connect(dialog, &QDialog::finished, m_gui.get(), [this, reply] {
        m_link->stopMotion();
        reply(false, tesk::common_interface::NotConnected);
    });
    dialog->open();
}

// A failed step is only logged; the teach dialog gets no word of it.
void ControllerUserInteraction::jog(Move step)
{
    const ControllerLink::MotionTicket ticket = m_link->motionTicket();
    runOnController([step = std::move(step), ticket](ControllerLink& link) {
        const ControllerLink::MoveResult result = step(link, ticket);
        if (!result.error.empty() && !result.stopped)
            qWarning().noquote() << "Jog step failed:" << QString::fromStdString(result.error);
    });
}

void ControllerUserInteraction::requestUserToMoveJoint(const std::vector<double>& jointPositions, MoveCallback callback)
{
    // The positions are captured by value, since the hold may start long after the caller's vector
    // has gone.
    requestMove(
        QObject::tr("Move the robot joint by joint (MoveJ) to the point."),
        [jointPositions](ControllerLink& link, ControllerLink::MotionTicket ticket) {
            return link.moveJoint(jointPositions, ticket);
        },
        std::move(callback));
}

void ControllerUserInteraction::requestUserToMoveLine(const std::vector<double>& pose, MoveCallback callback)
{
    requestMove(
        QObject::tr("Move the robot in a straight line (MoveL) to the point."),
        [pose](ControllerLink& link, ControllerLink::MotionTicket ticket) { return link.moveLine(pose, ticket); },
        std::move(callback));
}

QPixmap* ControllerUserInteraction::getRobotThumb(const std::vector<double>&, const std::vector<double>&)
{
    return nullptr;
}
