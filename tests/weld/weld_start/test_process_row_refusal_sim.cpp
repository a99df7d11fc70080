// A program whose weld start, multi-layer pass or spot names a process row
// that the welder, in the form the installation drives it, cannot be given
// (a seam at 0 mm/s never ends, weld_agent refuses a voltage above 50 V, a
// value that is not a number would weld at 0) gets no script at all: the
// host's script writing fails naming the node and the row, before anything
// moves or strikes. The limits themselves run: rows at their edges weld to
// the end on the simulated controller.

#include <stdexcept>

#include "spot/spot/spot_program_node_contribution.h"
#include "weld_start_run_fixture.h"

using namespace weldstart_test;

namespace {

// The row's stored text with one value written as `text`: a row set after
// the installation was loaded, by hand or by a program.
std::string withValue(std::string row, const std::string& label, const std::string& text)
{
    const std::string head = label + ":";
    const std::size_t value = row.find(head) + head.size();
    row.replace(value, row.find('/', value) - value, text);
    return row;
}

// The message of the host's script writing, empty when it wrote a script.
std::string refusal(WeldStartHost& fixture)
{
    try {
        fixture.runScript();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

class ProcessRowRefusal : public WeldStartRun
{
protected:
    void startAgent()
    {
        ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
        agent = std::make_unique<ChildProcess>(ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(deviceServiceReady(std::chrono::seconds(20))) << agent->output();
    }
    void TearDown() override
    {
        if (agent)
            agent->stop();
        WeldStartRun::TearDown();
    }

    std::unique_ptr<ChildProcess> agent;
};

} // namespace

TEST_F(ProcessRowRefusal, AWeldStartNamingARowItsWelderCannotTakeGetsNoScript)
{
    struct Case
    {
        int weldType;
        short communication;
        const char* label;
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {0, 0, "craft_speed", "0", "(craft_speed) holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
        {0, 1, "craft_speed", "-5", "(craft_speed) holds the speed -5 mm/s, outside 1 to 1000 mm/s"},
        {0, 0, "craft_current", "nan", "(craft_current) holds the welding current \"nan\", which is not a number"},
        {0, 1, "craft_voltage", "inf", "(craft_voltage) holds the welding voltage \"inf\", which is not a number"},
        {0, 1, "craft_voltage", "53",
            "(craft_voltage) holds the welding voltage 53 V, outside 0 to 50 V, the range weld_agent takes"},
        {0, 1, "craft_voltage", "-5",
            "(craft_voltage) holds the welding voltage -5 V, outside 0 to 50 V, the range weld_agent takes"},
        {0, 1, "craft_off_voltage", "51",
            "(craft_off_voltage) holds the end voltage 51 V, outside 0 to 50 V, the range weld_agent takes"},
        {0, 0, "craft_weave", "7", "(craft_weave) holds the weave shape 7, outside 0 to 4"},
        {1, 0, "craft_speed", "0", "(craft_speed) holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
    };
    const auto install = fixture->install();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " = " + c.text + " in form " + std::to_string(c.weldType) + "/"
            + std::to_string(c.communication));
        install->weldTypeIndex = c.weldType;
        install->communicationTypeIndex = c.communication;
        // The weld start's own row, 3, as the screen stores it, but for one value.
        if (c.weldType == 1) {
            auto row = laserRow(3, 4, 2, 0, 0);
            row.craft_speed = 10;
            install->lasProcessParameters
                = std::vector<std::string>{withValue(ProcessParameterRows::formatLaser(row), c.label, c.text)};
        } else {
            auto row = arcRow(3, 180, 22, 100, 18, 0.3);
            row.craft_speed = 10;
            install->processParameters
                = std::vector<std::string>{withValue(ProcessParameterRows::formatArc(row), c.label, c.text)};
        }
        EXPECT_TRUE(fixture->weldStart->isDefined()) << "the row is judged when the script is written";
        EXPECT_EQ(refusal(*fixture), std::string("Weldstart_0: process row 3 ") + c.fault);
        // A dry run, and a seam without arc, move at the row's speed all the same.
        fixture->root->weldImitateRun = true;
        EXPECT_NE(refusal(*fixture), "") << "dry run";
        fixture->root->weldImitateRun = false;
        fixture->weldStart->chk_whethere_to_arc = false;
        EXPECT_NE(refusal(*fixture), "") << "no arc";
        fixture->weldStart->chk_whethere_to_arc = true;
    }
}

// The same row is welded through the controller's I/O and refused through
// weld_agent; a pass naming a row of its own, and a spot ending with the
// default row through weld_agent, are judged alike.
TEST_F(ProcessRowRefusal, PassesAndSpotsAreJudgedByTheRowTheyName)
{
    const auto install = fixture->install();
    auto seam = arcRow(3, 180, 22, 100, 18, 0.3);
    seam.craft_speed = 10;
    auto high = arcRow(4, 180, 53, 100, 18, 0.3);
    high.craft_speed = 10;
    fixture->setArcRows({seam, high});
    auto pass = addPass();
    ASSERT_TRUE(pass);
    pass->setEnableProcessParameters(true);
    pass->setParameterID(4);
    EXPECT_EQ(refusal(*fixture), "") << "53 V is the I/O form's to weld";

    install->communicationTypeIndex = 1;
    EXPECT_EQ(refusal(*fixture),
        pass->getTitle()
            + ": process row 4 (craft_voltage) holds the welding voltage 53 V, outside 0 to 50 V, the "
              "range weld_agent takes");
    pass->setEnableProcessParameters(false);
    EXPECT_EQ(refusal(*fixture), "") << "the pass strikes with the weld start's row";

    // A spot through weld_agent ends with the default row's end values.
    fixture->weldStart->addSpotPoint();
    std::shared_ptr<ProgramNodeContribution> spot;
    for (const auto& child : fixture->weldStartTree->getChildren())
        if (auto found = WeldStartHost::contributionOf<SpotProgramNodeContribution>(child))
            spot = found;
    ASSERT_TRUE(spot);
    EXPECT_EQ(refusal(*fixture), "");
    install->defaultId = 4;
    EXPECT_EQ(refusal(*fixture),
        spot->getTitle()
            + ": process row 4 (craft_voltage) holds the welding voltage 53 V, "
              "outside 0 to 50 V, the range weld_agent takes");
    install->communicationTypeIndex = 0;
    EXPECT_EQ(refusal(*fixture), "") << "a spot through the I/O takes no row";
}

// The edges of the limits are what the welder takes: a seam at the highest
// speed, current and voltage runs to its end through the I/O and through
// weld_agent.
TEST_F(ProcessRowRefusal, RowsAtTheEdgesOfTheLimitsWeldToTheEnd)
{
    const auto install = fixture->install();
    for (const short communication : {short(0), short(1)}) {
        SCOPED_TRACE(communication == 0 ? "io" : "weld_agent");
        auto row = arcRow(3, 550, communication == 0 ? 55 : 50, 550, communication == 0 ? 55 : 50, 0.1);
        row.craft_speed = 1000;
        fixture->setArcRows({row});
        install->communicationTypeIndex = communication;
        if (communication != 0) {
            startAgent();
            if (HasFatalFailure())
                return;
        }
        const std::string script = fixture->runScript();
        const auto state = run(script);
        EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    }
}
