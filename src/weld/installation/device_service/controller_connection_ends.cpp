/*
 * Takes over the job queues of connections that have gone, so that the slow wait for their threads
 * falls to this object's destructor.
 */
#include "installation/device_service/controller_connection_ends.h"

#include <algorithm>

#include "installation/device_service/controller_jobs.h"

ControllerConnectionEnds::ControllerConnectionEnds() = default;

ControllerConnectionEnds::~ControllerConnectionEnds()
{
    // Each one's end goes on meanwhile: the longest is waited for, not the sum.
    for (const auto& jobs : m_ending)
        jobs->waitUntilDone();
}

void ControllerConnectionEnds::adopt(std::unique_ptr<ControllerJobs> jobs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Erasing joins the thread, which is brief because done() is set as its last step.
    m_ending.erase(std::remove_if(m_ending.begin(), m_ending.end(),
                       [](const std::unique_ptr<ControllerJobs>& ending) { return ending->done(); }),
        m_ending.end());
    jobs->finish();
    m_ending.push_back(std::move(jobs));
}
