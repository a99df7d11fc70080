// A test program keeps the logs of the programs its tests start (the
// simulated controller's, weld_agent's, the pendant's) for the tests that
// fail, and none of the passing ones: a CI run leaves only what someone has
// to look at. Runs a test program of known outcome in an artifacts folder of
// its own and looks at the logs it left there.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "controller_sim_testing/child_process.h"
#include "support/wait_support.h"

using controller_sim_testing::ChildProcess;
namespace fs = std::filesystem;

namespace {

struct RunLeft
{
    int exitStatus = -1;
    std::vector<std::string> logs; // the text of each log left, anywhere in the folder
};

// Runs the helper's tests that `filter` names with `folder` as its
// artifacts folder; what it left there.
RunLeft runHelper(const fs::path& folder, const std::string& filter)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    ChildProcess::Options options;
    options.program = FAILING_TEST_LOGS_HELPER;
    options.args = {"--gtest_filter=" + filter};
    options.env["WELD_TEST_ARTIFACTS"] = folder.string();
    ChildProcess helper(options);
    std::string why;
    RunLeft left;
    if (!helper.start(&why)) {
        ADD_FAILURE() << why;
        return left;
    }
    EXPECT_TRUE(test_support::waitUntil([&] { return !helper.running(); }, std::chrono::seconds(60)))
        << helper.output();
    left.exitStatus = helper.exitStatus();
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".log") {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            left.logs.push_back(text.str());
        }
    }
    return left;
}

int logsHolding(const RunLeft& left, const std::string& text)
{
    int count = 0;
    for (const std::string& log : left.logs)
        count += log.find(text) != std::string::npos ? 1 : 0;
    return count;
}

TEST(FailingTestLogs, OnlyTheLogsOfFailingTestsStay)
{
    const fs::path folder
        = fs::path(std::getenv("WELD_TEST_ARTIFACTS")) / ("failing_test_logs_" + std::to_string(::getpid()));

    const RunLeft mixed = runHelper(folder, "Logs.*");
    EXPECT_EQ(mixed.exitStatus, 1);
    struct Expected
    {
        const char* text;
        int logs;
    };
    const Expected expected[] = {
        {"log of a failing test", 1},
        {"log of a passing test", 0},
        // Started by a passing test, written to again while a later one failed.
        {"long-lived program wrote during a failing test", 1},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(logsHolding(mixed, e.text), e.logs) << e.text;

    const RunLeft passing = runHelper(folder, "Logs.APassingTest");
    EXPECT_EQ(passing.exitStatus, 0);
    EXPECT_TRUE(passing.logs.empty()) << passing.logs.size() << " logs left by a passing run";
    fs::remove_all(folder);
}

} // namespace
