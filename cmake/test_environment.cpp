// Linked into every test program: tests run headless and find the built
// programs even when started by hand or by ctest's test discovery, which
// does not pass the tests' environment.
#include <cstdlib>

namespace {

struct TestEnvironmentDefaults
{
    TestEnvironmentDefaults()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("WELD_BIN_DIR", WELD_DEFAULT_BIN_DIR, 0);
        setenv("WELD_TEST_ARTIFACTS", WELD_DEFAULT_TEST_ARTIFACTS, 0);
    }
};

const TestEnvironmentDefaults defaults;

} // namespace
