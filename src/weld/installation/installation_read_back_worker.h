#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <mutex>

// The welder's actual current and voltage, fetched on a worker thread every
// tick so that a slow or absent device service never stalls the screen.
// The worker reads no settings and no host model: the GUI thread hands it,
// with each tick's result, what the next tick needs (the drive mode and, in
// controller-I/O mode, the feedback values it has just read itself).
class InstallationReadBackWorker : public QObject
{
    Q_OBJECT
public:
    struct Snapshot
    {
        bool deviceMode = false;
        double feedCurrent = 0.0;
        double feedVoltage = 0.0;
    };
    using Reader = std::function<double()>;

    // The readers ask the device service; they run on the worker thread.
    InstallationReadBackWorker(Reader deviceCurrent, Reader deviceVoltage);

    // Thread-safe; called from the GUI thread.
    void setSnapshot(const Snapshot& snapshot);
    // Thread-safe: the screen is going. A tick in flight makes no further
    // call on the device service, so it ends after the one it waits on.
    void cancel();

public slots:
    // One read-back tick, on the worker thread.
    void onTimeout();

signals:
    void valuesRead(double current, double voltage);

private:
    Reader m_deviceCurrent;
    Reader m_deviceVoltage;
    std::mutex m_mutex;
    Snapshot m_snapshot;
    std::atomic<bool> m_cancelled{false};
};
