// `pendant run` prints a run's timeline page by page as it reads it from the
// controller, while the run goes and once it has ended: every event once,
// in order, as the whole timeline reads; of it, only what the run's end
// needs is kept: the moves its tool-path picture draws, and the events an
// abort's reason is read from.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "controller_script_client.h"
#include "printed_timeline.h"
#include "program_runner.h"
#include "script_client_sim_options.h"
#include "support/wait_support.h"

namespace {

class PrintedTimelineOfARun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
    }

    // Plays `script` as fast as the machine allows; its run once it has ended.
    nlohmann::json play(const std::string& script)
    {
        EXPECT_EQ(controller.load(script), nlohmann::json({{"loaded", true}}));
        controller.setRealTime(false);
        controller.play();
        nlohmann::json run;
        EXPECT_TRUE(test_support::waitUntil(
            [&] { return ProgramRunner::ended(run = controller.run()); }, std::chrono::seconds(60)));
        return run;
    }

    controller_sim_testing::ControllerSimProcess sim{pendant_test::scriptClientSimOptions()};
    ControllerScriptClient controller{pendant_test::kScriptClientAdminPort, pendant_test::kScriptClientTextPort};
};

// Some three pages of messages, moves with the arc on and off between
// them, and an abort that says why right before it.
const char* const kSeveralPages = "local p = getTargetTcpPose()\n"
                                  "local b = {p[1] + 0.02, p[2] + 0.01, p[3], p[4], p[5], p[6]}\n"
                                  "for i = 1, 1500 do\n"
                                  "  textmsg('m' .. i .. ' ' .. string.rep('x', 4000))\n"
                                  "  if i % 100 == 0 then\n"
                                  "    setStandardDigitalOutput(0, i % 200 == 0)\n"
                                  "    moveLine(i % 200 == 0 and p or b, 1.2, 0.05, 0, 0)\n"
                                  "  end\n"
                                  "end\n"
                                  "textmsg('the seam is not where it was taught')\n"
                                  "abort()\n";

TEST_F(PrintedTimelineOfARun, PrintsEveryEventOnceInOrderAndKeepsWhatTheEndNeeds)
{
    const nlohmann::json run = play(std::string("local arc_port = 0\n") + kSeveralPages);
    ASSERT_EQ(run["state"], "aborted") << run.dump();

    std::ostringstream out;
    PrintedTimeline printed(out, true);
    printed.printRest(controller);

    const nlohmann::json all = controller.timeline();
    ASSERT_GT(all.size(), controller.timelinePage(0).size() * 2) << "the timeline spans several pages";
    std::string expected;
    for (const auto& event : all)
        expected += ProgramRunner::describe(event) + "\n";
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(printed.printed(), all.size());

    EXPECT_EQ(ProgramRunner::endReason(run, printed.endEvents()), "the seam is not where it was taught");
    EXPECT_LE(printed.endEvents().size(), 2u) << "an abort and the message before it";

    const auto& kept = printed.toolPath().moves();
    const auto whole = ToolPathMoves::of(all).moves();
    ASSERT_EQ(kept.size(), whole.size());
    ASSERT_EQ(kept.size(), 15u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i].start, whole[i].start);
        EXPECT_EQ(kept[i].duration, whole[i].duration);
        EXPECT_EQ(kept[i].arc, whole[i].arc);
        EXPECT_EQ(kept[i].path, whole[i].path);
        EXPECT_EQ(kept[i].haltedAt, whole[i].haltedAt);
        EXPECT_FALSE(kept[i].path.isEmpty());
    }
    EXPECT_NE(kept[0].arc, kept[1].arc) << "moves with the arc on and off";
}

// Without a picture asked for, nothing of the moves is kept; the end's
// reason is.
TEST_F(PrintedTimelineOfARun, KeepsNoMovesWithoutAPicture)
{
    const nlohmann::json run = play(kSeveralPages);
    std::ostringstream out;
    PrintedTimeline printed(out, false);
    printed.printRest(controller);
    EXPECT_TRUE(printed.toolPath().moves().empty());
    EXPECT_EQ(ProgramRunner::endReason(run, printed.endEvents()), "the seam is not where it was taught");
}

} // namespace
