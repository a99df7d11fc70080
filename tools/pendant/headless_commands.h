#pragma once

#include <QString>
#include <iosfwd>

class TerminationSignals;

// The pendant's commands for scripts and CI. Each answers the process's exit
// code: 0 done, 1 failed (the reason is on the error stream).
class HeadlessCommands
{
public:
    HeadlessCommands(std::ostream& out, std::ostream& err);

    int listServices(const QString& bundlePath);
    int printScript(const QString& bundlePath, const QString& installationFile, const QString& programFile);

private:
    // Says that a signal came, when one did ("stopped by signal 2").
    bool saidStopped(TerminationSignals& termination);

    std::ostream& m_out;
    std::ostream& m_err;
};
