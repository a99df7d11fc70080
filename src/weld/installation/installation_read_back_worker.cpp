/*
 * Takes a copy of the latest snapshot on each tick and emits one pair of values, either from the
 * two readers or straight from the snapshot.
 */
#include "installation/installation_read_back_worker.h"

#include <utility>

InstallationReadBackWorker::InstallationReadBackWorker(Reader deviceCurrent, Reader deviceVoltage)
    : m_deviceCurrent(std::move(deviceCurrent))
    , m_deviceVoltage(std::move(deviceVoltage))
{ }

void InstallationReadBackWorker::setSnapshot(const Snapshot& snapshot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_snapshot = snapshot;
}

void InstallationReadBackWorker::cancel()
{
    m_cancelled = true;
}

void InstallationReadBackWorker::onTimeout()
{
    if (m_cancelled)
        return;
    Snapshot snapshot;
    {
        // The lock covers only the copy. Held across the readers, it would make setSnapshot()
        // block the GUI thread for as long as the device service takes.
        std::lock_guard<std::mutex> lock(m_mutex);
        snapshot = m_snapshot;
    }
    if (snapshot.deviceMode) {
        // An empty reader counts as 0.0.
        const double current = m_deviceCurrent ? m_deviceCurrent() : 0.0;
        if (m_cancelled)
            return;
        const double voltage = m_deviceVoltage ? m_deviceVoltage() : 0.0;
        emit valuesRead(current, voltage);
    } else {
        emit valuesRead(snapshot.feedCurrent, snapshot.feedVoltage);
    }
}
