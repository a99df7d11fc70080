// Linked into every test program: tests run headless and find the built
// programs even when started by hand or by ctest's test discovery, which
// does not pass the tests' environment.
#include <cerrno>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

struct TestEnvironmentDefaults
{
    TestEnvironmentDefaults()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("WELD_BIN_DIR", WELD_DEFAULT_BIN_DIR, 0);
        setenv("WELD_TEST_ARTIFACTS", WELD_DEFAULT_TEST_ARTIFACTS, 0);
        // The logs of the programs this one starts go to a folder of its
        // own, never shared with a test program running beside it (nor
        // handed down to one it starts): the test programs keep those of
        // their failing tests only (failing_test_logs.h).
        const std::string logs = std::string(std::getenv("WELD_TEST_ARTIFACTS")) + "/logs/"
            + program_invocation_short_name + "-" + std::to_string(::getpid());
        setenv("WELD_TEST_LOGS", logs.c_str(), 1);
    }
};

const TestEnvironmentDefaults defaults;

} // namespace
