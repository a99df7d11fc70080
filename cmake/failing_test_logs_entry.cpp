// Linked into every test program: the logs of the programs its tests start
// stay only for the tests that fail (failing_test_logs.h). gtest owns the
// listener once it is appended, before main.
#include "failing_test_logs.h"

namespace {

struct KeepLogsOfFailingTests
{
    KeepLogsOfFailingTests() { ::testing::UnitTest::GetInstance()->listeners().Append(new FailingTestLogs); }
};

const KeepLogsOfFailingTests keeping;

} // namespace
