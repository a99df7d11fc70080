/*
 * One test that passes whenever the test program builds and runs.
 */
#include <gtest/gtest.h>
TEST(Placeholder, Runs) { EXPECT_TRUE(true); }
