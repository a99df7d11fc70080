#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

// Keeps the logs of the programs a test program starts (the simulated
// controller, weld_agent, the pendant: ChildProcess writes each into
// $WELD_TEST_LOGS, a folder of this test program's own) for the tests that
// fail, and removes the rest when the program ends, so that a run leaves
// only what someone has to look at. A log belongs to the tests during which
// it was written (it appeared or grew): a program that lives through several
// tests keeps its log when any of them fails. A log written outside every
// test (a suite's set-up) stays when the program failed. A program that
// crashes or is killed removes nothing.
class FailingTestLogs : public ::testing::EmptyTestEventListener
{
public:
    void OnTestProgramStart(const ::testing::UnitTest& program) override;
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
    void OnTestProgramEnd(const ::testing::UnitTest& program) override;

private:
    using Sizes = std::map<std::string, std::uintmax_t>;
    // Each log in the folder and its size now.
    Sizes sizes() const;

    std::string m_folder;
    Sizes m_atTestStart;
    std::set<std::string> m_writtenInTests;
    std::set<std::string> m_writtenInFailingTests;
};
