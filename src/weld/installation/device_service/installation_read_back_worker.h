#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

// The welder's actual current and voltage, fetched on a worker thread every
// tick so that a slow or absent device service never stalls the screen.
// The worker reads no settings and no host model: the GUI thread hands it,
// with each tick's result, what the next tick needs (the drive mode and, in
// controller-I/O mode, the feedback values it has just read itself).
//
// It reads only while the screen is in sight (setReading), and leaves the
// device service time of its own: a tick whose readings took a while is
// followed by none for `restPerReadTime` times as long. Beside a slow
// controller each reading waits for weld_agent's request to the
// controller, and readings back to back would keep weld_agent busy for
// good: its own requests (its login, its signals) would never have their
// turn, and a run's calls would wait behind the readings.
//
// weld_agent answers a reading it cannot make with a number all the same:
// 1.0 while it drives no welder, -1.0 when the controller did not give it
// the value. Neither is the welder's, so such a tick reports that nothing
// was measured instead of values.
//
// Each tick through weld_agent also asks which welder it drives (it answers
// without asking the controller): another client of weld_agent may have
// given it another since, which the screen then says.
class InstallationReadBackWorker : public QObject
{
    Q_OBJECT
public:
    struct Snapshot
    {
        bool deviceMode = false;
        double feedCurrent = 0.0;
        double feedVoltage = 0.0;
        // The screen's count of the installation's welder selections, handed
        // back with what weld_agent told of its welder, so that an answer
        // asked before the latest one is told apart.
        quint64 welderSelections = 0;
    };
    // weld_agent's protocol and the welder it drives (getVendorName,
    // getDrivenWelder); none when it did not tell.
    struct Welder
    {
        QString protocol;
        QString driven;
    };
    using Reader = std::function<double()>;
    using Question = std::function<bool()>;
    using WelderLook = std::function<std::optional<Welder>()>;
    using Cut = std::function<void()>;

    static const double noWelderReading;
    static const double notReadReading;
    static const int restPerReadTime;

    // The readers ask the device service; they run on the worker thread.
    // `drivesWelder` asks it whether it drives a welder, only when both
    // readings are its no-welder answer. `cutCalls` makes a question under
    // way end at once, and every later one.
    InstallationReadBackWorker(Reader deviceCurrent, Reader deviceVoltage, Question drivesWelder,
        WelderLook drivenWelder = WelderLook(), Cut cutCalls = Cut());

    // Thread-safe; called from the GUI thread.
    void setSnapshot(const Snapshot& snapshot);
    // Thread-safe: whether ticks read (the screen is in sight).
    void setReading(bool reading);
    bool reading() const { return m_reading; }
    // Thread-safe: the screen is going. A tick in flight has the call it
    // waits on cut and makes no further one, so it ends at once and the
    // thread can be joined.
    void cancel();

public slots:
    // One read-back tick, on the worker thread.
    void onTimeout();

signals:
    void valuesRead(double current, double voltage);
    // The device service answered, but with no measurement of the welder.
    void nothingMeasured();
    // What weld_agent told of its welder, asked with the snapshot's count of
    // selections.
    void welderTold(quint64 welderSelections, const QString& protocol, const QString& driven);

private:
    bool measuredNothing(double current, double voltage) const;

    Reader m_deviceCurrent;
    Reader m_deviceVoltage;
    Question m_drivesWelder;
    WelderLook m_drivenWelder;
    Cut m_cutCalls;
    std::mutex m_mutex;
    Snapshot m_snapshot;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_reading{true};
    // The worker thread's own: no reading before then.
    std::chrono::steady_clock::time_point m_restUntil;
};
