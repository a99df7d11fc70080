// The offs whose answers could not be read: the order they go again in,
// and how often the controller gets one.

#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "device/unread_offs.h"

namespace {

using namespace std::chrono_literals;
using weld_agent::UnreadOffs;

class UnreadOffsAtOneController : public ::testing::Test
{
protected:
    const UnreadOffs::Clock::time_point t0 = UnreadOffs::Clock::now();
    const std::set<std::string> owed{"STARTWELDING", "GASDETECTION", "INCHINGWIREFEEDING"};
    UnreadOffs offs;
};

// Three offs answered unreadably at once: after the pause one goes again,
// and the next only a second after that one's answer, the oldest first, so
// the controller sees about one resend a second however many are owed.
TEST_F(UnreadOffsAtOneController, OneGoesAgainAboutOnceASecondOldestFirst)
{
    offs.note("GASDETECTION", t0);
    offs.note("STARTWELDING", t0 + 10ms);
    offs.note("INCHINGWIREFEEDING", t0 + 20ms);
    EXPECT_EQ(offs.next(owed, t0 + 500ms), std::nullopt) << "none has waited its pause";
    EXPECT_EQ(offs.next(owed, t0 + 1s), "GASDETECTION");

    // Sent again and answered unreadably once more: the others wait a
    // second from that answer, though their own pauses are long over.
    offs.note("GASDETECTION", t0 + 1100ms);
    EXPECT_EQ(offs.next(owed, t0 + 1500ms), std::nullopt);
    EXPECT_EQ(offs.next(owed, t0 + 2100ms), "STARTWELDING");
    offs.note("STARTWELDING", t0 + 2200ms);
    EXPECT_EQ(offs.next(owed, t0 + 3200ms), "INCHINGWIREFEEDING");
}

// An off asked for anew (by a caller that asks again and again) is no
// resend: it does not hold the others back, and one not owed is skipped.
TEST_F(UnreadOffsAtOneController, AnOffAskedAnewHoldsNoOtherBack)
{
    offs.note("GASDETECTION", t0);
    for (auto at = t0; at < t0 + 3s; at += 100ms) {
        offs.forget("STARTWELDING");
        EXPECT_TRUE(offs.note("STARTWELDING", at));
    }
    EXPECT_EQ(offs.next(owed, t0 + 3s), "GASDETECTION");
    EXPECT_EQ(offs.next({"STARTWELDING"}, t0 + 5s), "STARTWELDING");
    offs.clear();
    EXPECT_EQ(offs.next(owed, t0 + 10s), std::nullopt);
}

} // namespace
