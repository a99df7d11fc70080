// The pendant's catch of SIGINT, SIGTERM and SIGHUP, which end it in order.

#include <csignal>

#include <gtest/gtest.h>

#include "termination_signals.h"

// A signal that comes as the pendant starts, before the command that acts
// on it has made its watcher (loading Qt and the plug-in takes seconds on a
// loaded machine), waits for that watcher: the pendant catches the signals
// from the first line of main on. Before, such a signal killed it outright
// (exit code -2 or -1), with nothing said and weld_agent maybe left behind.
TEST(TerminationSignals, ASignalBeforeTheWatcherIsMadeWaitsForIt)
{
    TerminationSignals::catchFromNow();
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(::raise(signal), 0);
        TerminationSignals watcher;
        EXPECT_EQ(watcher.caught(), signal);
    }
    // What one watcher caught is not the next one's.
    TerminationSignals next;
    EXPECT_EQ(next.caught(), 0);
}
