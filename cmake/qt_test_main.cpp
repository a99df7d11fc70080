// Main of the test programs whose cases build widgets: the QApplication must
// exist before the first test runs. The offscreen platform comes from the
// linked test_environment object.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
