#pragma once

#include <memory>
#include <mutex>
#include <vector>

class ControllerJobs;

// The ends of installation controller connections still under way: an
// installation that goes switches its status outputs off and logs out of
// the controller on the connection's own thread, which takes as long as
// the controller does, and the window goes on meanwhile. The installation
// service keeps them for all its installations and, as the plug-in is
// unloaded, waits for those not done yet: the host's end must not cut a
// switch-off or a logout short.
class ControllerConnectionEnds
{
public:
    ControllerConnectionEnds();
    // Waits for every end still under way.
    ~ControllerConnectionEnds();
    ControllerConnectionEnds(const ControllerConnectionEnds&) = delete;
    ControllerConnectionEnds& operator=(const ControllerConnectionEnds&) = delete;

    // Keeps finished jobs until they are done; forgets those done.
    void adopt(std::unique_ptr<ControllerJobs> jobs);

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<ControllerJobs>> m_ending;
};
