// The text of a move to a taught point, apart from any node: the number
// formats of the move line and what an unknown move type writes.

#include <gtest/gtest.h>

#include "program_common/point_move_script.h"

namespace {

TEST(PointMoveScript, LinesOfATaughtPoint)
{
    PointMoveScript::Motion motion;
    motion.type = PointMoveScript::kMoveL;
    motion.acceleration = 1.2;
    motion.speed = 0.123456789;
    motion.blend = 0.001;
    motion.time = 2.5;
    const QStringList lines = PointMoveScript::pointLines("Exit_3", {0, 0, 0.2, 0, 0, 0},
        {0.1234567890123456, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, "poseTrans(F,Exit_3_p)", motion);
    EXPECT_EQ(lines,
        (QStringList{"setTcpOffset({0,0,0.2,0,0,0})", "Exit_3_p = {0.123456789012346,0,0,0,0,0}",
            "Exit_3_q = {1,2,3,4,5,6}", "moveLine(poseTrans(F,Exit_3_p),1.2, 0.123457, 0.001, 2.5)"}));
}

TEST(PointMoveScript, UnknownMoveTypeWritesNoMove)
{
    PointMoveScript::Motion motion;
    motion.type = 5;
    const QStringList lines = PointMoveScript::pointLines("A_0", {}, {}, {}, "A_0_p", motion);
    EXPECT_EQ(lines,
        (QStringList{"setTcpOffset(this is not a waypoint!)", "A_0_p = this is not a waypoint!",
            "A_0_q = this is not a waypoint!"}));
}

// A pose expression that happens to hold "%1" is written as it is.
TEST(PointMoveScript, ExpressionsAreNotReplacedAgain)
{
    PointMoveScript::Motion motion;
    EXPECT_EQ(PointMoveScript::moveLine(motion, "Q%2", "P%1"), "moveJoint(inverseKinematics(Q%2,P%1), 0, 0, 0, 0)");
}

} // namespace
