// A test program whose tests start programs that write a log each, one test
// failing on purpose: test_failing_test_logs runs it and looks at which
// logs stay. Not run by ctest itself.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "controller_sim_testing/child_process.h"

using controller_sim_testing::ChildProcess;

namespace {

// Starts `/bin/sh -c script` and waits until its log holds `text`.
void startAndWaitFor(ChildProcess& program, const std::string& text)
{
    std::string why;
    ASSERT_TRUE(program.start(&why)) << why;
    ASSERT_TRUE(program.waitForOutput(text, std::chrono::seconds(10))) << program.output();
}

ChildProcess::Options shell(const std::string& script)
{
    ChildProcess::Options options;
    options.program = "/bin/sh";
    options.args = {"-c", script};
    return options;
}

// A program that lives through several tests, as a fixture's simulator
// does: it writes once when started and once more when its flag file
// appears.
std::string flagFile()
{
    return std::string(std::getenv("WELD_TEST_ARTIFACTS")) + "/flag";
}
std::unique_ptr<ChildProcess>& longLived()
{
    static std::unique_ptr<ChildProcess> program;
    return program;
}

TEST(Logs, APassingTest)
{
    ChildProcess program(shell("echo 'log of a passing test'"));
    startAndWaitFor(program, "log of a passing test");
}

TEST(Logs, AFailingTest)
{
    ChildProcess program(shell("echo 'log of a failing test'"));
    startAndWaitFor(program, "log of a failing test");
    ADD_FAILURE() << "fails on purpose";
}

TEST(Logs, APassingTestStartsAProgramThatLivesOn)
{
    longLived() = std::make_unique<ChildProcess>(shell("echo 'long-lived program started'; while [ ! -e '" + flagFile()
        + "' ]; do sleep 0.01; done; echo 'long-lived program wrote during a failing test'"));
    startAndWaitFor(*longLived(), "long-lived program started");
}

TEST(Logs, AFailingTestDuringWhichTheProgramWrites)
{
    ASSERT_TRUE(longLived());
    std::ofstream(flagFile()) << "go on\n";
    EXPECT_TRUE(longLived()->waitForOutput("during a failing test", std::chrono::seconds(10)));
    ADD_FAILURE() << "fails on purpose";
}

} // namespace
