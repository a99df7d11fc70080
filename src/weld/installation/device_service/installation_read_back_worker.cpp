/*
 * Carries out one read-back tick: it copies the snapshot under the mutex, then either asks the
 * device functions or passes on the snapshot's feedback values, and emits the outcome as signals.
 * The lock is released before those slow calls, so the GUI thread can hand over the next snapshot
 * meanwhile. Cancelling works through an atomic flag that the tick looks at again between its
 * calls.
 */
#include "installation/device_service/installation_read_back_worker.h"

#include <utility>

const double InstallationReadBackWorker::noWelderReading = 1.0;
const double InstallationReadBackWorker::notReadReading = -1.0;
const int InstallationReadBackWorker::restPerReadTime = 4;

InstallationReadBackWorker::InstallationReadBackWorker(
    Reader deviceCurrent, Reader deviceVoltage, Question drivesWelder, WelderLook drivenWelder, Cut cutCalls)
    : m_deviceCurrent(std::move(deviceCurrent))
    , m_deviceVoltage(std::move(deviceVoltage))
    , m_drivesWelder(std::move(drivesWelder))
    , m_drivenWelder(std::move(drivenWelder))
    , m_cutCalls(std::move(cutCalls))
{ }

void InstallationReadBackWorker::setSnapshot(const Snapshot& snapshot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_snapshot = snapshot;
}

void InstallationReadBackWorker::setReading(bool reading)
{
    m_reading = reading;
}

void InstallationReadBackWorker::cancel()
{
    // Set before the cut, so that a tick whose call is cut finds the flag and starts no further
    // call.
    m_cancelled = true;
    if (m_cutCalls)
        m_cutCalls();
}

void InstallationReadBackWorker::onTimeout()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    if (m_cancelled || !m_reading || began < m_restUntil)
        return;
    Snapshot snapshot;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        snapshot = m_snapshot;
    }
    if (snapshot.deviceMode) {
        const double current = m_deviceCurrent ? m_deviceCurrent() : 0.0;
        if (m_cancelled)
            return;
        const double voltage = m_deviceVoltage ? m_deviceVoltage() : 0.0;
        const bool nothing = measuredNothing(current, voltage);
        const std::optional<Welder> welder = m_drivenWelder && !m_cancelled ? m_drivenWelder() : std::nullopt;
        // Counted from the end of the calls, the welder question included: 500 ms of them are
        // followed by 2 s without reading.
        m_restUntil = Clock::now() + (Clock::now() - began) * restPerReadTime;
        if (nothing)
            emit nothingMeasured();
        else
            emit valuesRead(current, voltage);
        if (welder)
            emit welderTold(snapshot.welderSelections, welder->protocol, welder->driven);
    } else {
        emit valuesRead(snapshot.feedCurrent, snapshot.feedVoltage);
    }
}

bool InstallationReadBackWorker::measuredNothing(double current, double voltage) const
{
    // One -1.0 discards both values, while 1.0 has to come from both: 1.0 with 18.5 is passed on.
    if (current == notReadReading || voltage == notReadReading)
        return true;
    // A welder driven directly may report exactly these values; weld_agent
    // tells whether it drives one.
    return current == noWelderReading && voltage == noWelderReading && m_drivesWelder && !m_cancelled
        && !m_drivesWelder();
}
