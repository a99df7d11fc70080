#ifndef WELD_TESTS_WIDGETS_GUI_TEST_MAIN_H
#define WELD_TESTS_WIDGETS_GUI_TEST_MAIN_H

// Widget tests need a QApplication before the first test runs.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // ctest lists the tests by running the program without the test's
    // environment; there is no display there either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#endif
