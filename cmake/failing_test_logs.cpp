/*
 * Attributes log files to tests by comparing file sizes in one folder before and after each test.
 * The snapshot taken at a test's start is replaced by the next test's, while two sets of paths
 * accumulate over the run and decide at its end which files are deleted.
 */
#include "failing_test_logs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

void FailingTestLogs::OnTestProgramStart(const ::testing::UnitTest&)
{
    const char* folder = std::getenv("WELD_TEST_LOGS");
    m_folder = folder ? folder : "";
}

FailingTestLogs::Sizes FailingTestLogs::sizes() const
{
    Sizes now;
    std::error_code error;
    // An unset variable or a folder not yet created yields an empty map, so logs appearing later
    // count as new.
    if (m_folder.empty() || !fs::is_directory(m_folder, error))
        return now;
    for (const auto& entry : fs::directory_iterator(m_folder, error)) {
        if (entry.is_regular_file(error))
            now[entry.path().string()] = entry.file_size(error);
    }
    return now;
}

void FailingTestLogs::OnTestStart(const ::testing::TestInfo&)
{
    m_atTestStart = sizes();
}

void FailingTestLogs::OnTestEnd(const ::testing::TestInfo& test)
{
    const bool failed = test.result() && test.result()->Failed();
    std::string kept;
    for (const auto& [file, size] : sizes()) {
        const auto before = m_atTestStart.find(file);
        // A log going from 100 to 250 bytes counts as written; one still at 100 is skipped.
        if (before != m_atTestStart.end() && before->second == size)
            continue;
        m_writtenInTests.insert(file);
        if (failed) {
            m_writtenInFailingTests.insert(file);
            kept += "\n  " + file;
        }
    }
    if (!kept.empty())
        std::printf("Logs of the programs this test ran, kept:%s\n", kept.c_str());
}

void FailingTestLogs::OnTestProgramEnd(const ::testing::UnitTest& program)
{
    for (const auto& entry : sizes()) {
        const std::string& file = entry.first;
        // One failing test is enough to keep a log, even if passing tests also wrote it.
        const bool keep
            = m_writtenInFailingTests.count(file) > 0 || (m_writtenInTests.count(file) == 0 && program.Failed());
        std::error_code error;
        if (!keep)
            fs::remove(file, error);
    }
    // Gone once empty; a folder that still holds logs stays.
    std::error_code error;
    fs::remove(m_folder, error);
}
