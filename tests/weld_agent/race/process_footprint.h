/*
 * Takes one snapshot of a process by scanning its status file line by line, and words it for a
 * report.
 */
#pragma once

// A process's memory and threads, as /proc tells them.

#include <fstream>
#include <sstream>
#include <string>

#include <sys/types.h>

namespace race {

struct ProcessFootprint
{
    // This and the fields below stay -1 when the file cannot be opened or lacks that line, so -1
    // means unknown and not zero.
    long rssKb = -1; // VmRSS
    long peakRssKb = -1; // VmHWM
    int threads = -1;

    static ProcessFootprint of(pid_t pid)
    {
        ProcessFootprint footprint;
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        // The first word of each line picks the field; the unit after the number is left unread.
        while (std::getline(status, line)) {
            std::istringstream fields(line);
            std::string name;
            fields >> name;
            if (name == "VmRSS:")
                fields >> footprint.rssKb;
            else if (name == "VmHWM:")
                fields >> footprint.peakRssKb;
            else if (name == "Threads:")
                fields >> footprint.threads;
        }
        return footprint;
    }

    std::string text() const
    {
        return "VmRSS " + std::to_string(rssKb) + " kB, VmHWM " + std::to_string(peakRssKb) + " kB, "
            + std::to_string(threads) + " threads";
    }
};

} // namespace race
