// A program whose weld start, multi-layer pass or spot sends the welder a
// process-row value that the welder, in the form the installation drives
// it, cannot be given (a seam at 0 mm/s never ends, weld_agent refuses a
// voltage above 50 V or a fraction of an ampere, the controller's analog
// output gives no more than 10 V, a value that is not a number would weld at
// 0) gets no script at all: the host's script writing fails naming the node
// that chose the row and the row, before anything moves or strikes. A node
// is judged by what it sends: the speed and weave wherever its segments
// move, the welder's values only where it strikes. The limits themselves
// run: rows at their edges weld to the end on the simulated controller.

#include <stdexcept>

#include <velk_scope/host_program_node.h>

#include "program_common/weldable_rows.h"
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

class ProcessRowRefusal : public WeldStartRun
{ };

} // namespace

TEST_F(ProcessRowRefusal, AWeldStartNamingARowItsWelderCannotTakeGetsNoScript)
{
    struct Case
    {
        int weldType;
        short communication;
        const char* label;
        const char* text;
        bool motion; // the segments move with it: judged without an arc too
        const char* fault;
    };
    const Case cases[] = {
        {0, 0, "craft_speed", "0", true, "(craft_speed) holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
        {0, 1, "craft_speed", "-5", true, "(craft_speed) holds the speed -5 mm/s, outside 1 to 1000 mm/s"},
        {0, 0, "craft_weave", "7", true, "(craft_weave) holds the weave shape 7, outside 0 to 4"},
        {1, 0, "craft_speed", "0", true, "(craft_speed) holds the speed 0 mm/s, outside 1 to 1000 mm/s"},
        {0, 0, "craft_current", "nan", false,
            "(craft_current) holds the welding current \"nan\", which is not a number"},
        {0, 1, "craft_voltage", "inf", false,
            "(craft_voltage) holds the welding voltage \"inf\", which is not a number"},
        {0, 1, "craft_voltage", "53", false,
            "(craft_voltage) holds the welding voltage 53 V, outside 0 to 50 V, the range weld_agent takes"},
        {0, 1, "craft_voltage", "-5", false,
            "(craft_voltage) holds the welding voltage -5 V, outside 0 to 50 V, the range weld_agent takes"},
        {0, 1, "craft_off_voltage", "51", false,
            "(craft_off_voltage) holds the end voltage 51 V, outside 0 to 50 V, the range weld_agent takes"},
        {0, 1, "craft_current", "180.5", false,
            "(craft_current) holds the welding current 180.5 A: currents are set in whole amperes"},
        // The installation's machine commands 0 to 50 V as 0 to 10 on the
        // controller's analog output, which gives nothing beyond.
        {0, 0, "craft_voltage", "53", false,
            "(craft_voltage) holds the welding voltage 53 V, which needs 10.6 on the analog output for machine \"Atsen "
            "350\", outside its 0 "
            "to 10"},
        {0, 0, "craft_off_voltage", "-5", false, "(craft_off_voltage) holds the end voltage -5 V, outside 0 to 55 V"},
        {0, 0, "craft_voltage", "-5", false,
            "(craft_voltage) holds the welding voltage -5 V, below 0 V, which the analog output cannot give"},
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
        // Where nothing strikes, the segments still move at the row's speed
        // and weave; the welder is given nothing of it.
        const std::string moving = c.motion ? refusal(*fixture) : std::string();
        fixture->root->weldImitateRun = true;
        EXPECT_EQ(refusal(*fixture), moving) << "dry run";
        fixture->root->weldImitateRun = false;
        fixture->weldStart->chk_whethere_to_arc = false;
        EXPECT_EQ(refusal(*fixture), moving) << "no arc";
        fixture->weldStart->chk_whethere_to_arc = true;
        fixture->weldStart->isSuppress = true;
        EXPECT_EQ(refusal(*fixture), moving) << "the weld start suppressed by its own flag";
        fixture->weldStart->isSuppress = false;
    }
}

// The same row is welded through the controller's I/O and refused through
// weld_agent; a pass is judged by the row it strikes with, named by the node
// that chose it, and a spot by the default row's end values, all it sends
// of that row.
TEST_F(ProcessRowRefusal, PassesAndSpotsAreJudgedByWhatTheySend)
{
    const auto install = fixture->install();
    auto seam = arcRow(3, 180, 22, 100, 18, 0.3);
    auto fraction = arcRow(4, 180.5, 22, 100, 18, 0.3);
    auto highWelding = arcRow(5, 180, 53, 100, 18, 0.3);
    auto highEnd = arcRow(6, 180, 22, 100, 53, 0.3);
    fixture->setArcRows({seam, fraction, highWelding, highEnd});
    auto pass = addPass();
    ASSERT_TRUE(pass);
    pass->setEnableProcessParameters(true);
    pass->setParameterID(4);
    EXPECT_EQ(refusal(*fixture), "") << "the I/O form commands 180.5 A as it is";

    install->communicationTypeIndex = 1;
    EXPECT_EQ(refusal(*fixture),
        pass->getTitle()
            + ": process row 4 (craft_current) holds the welding current 180.5 A: currents are set in "
              "whole amperes");
    pass->setEnableProcessParameters(false);
    EXPECT_EQ(refusal(*fixture), "") << "the pass strikes with the weld start's row";

    // A spot through weld_agent ends with the default row's end values; it
    // never sends that row's welding current or voltage.
    const auto spot = addSpot();
    ASSERT_TRUE(spot);
    EXPECT_EQ(refusal(*fixture), "");
    for (const int row : {4, 5}) {
        install->defaultId = row;
        EXPECT_EQ(refusal(*fixture), "") << "default row " << row;
    }
    install->defaultId = 6;
    EXPECT_EQ(refusal(*fixture),
        spot->getTitle()
            + ": process row 6 (craft_off_voltage) holds the end voltage 53 V, outside 0 to 50 V, the range weld_agent "
              "takes");
    install->communicationTypeIndex = 0;
    EXPECT_EQ(refusal(*fixture), "") << "a spot through the I/O takes no row";
}

// A pass whose beads strike with the weld start's row is refused for it in
// the weld start's name, also where the weld start's own seam strikes
// nothing; a pass that strikes nothing, or strikes with a weld-parameters
// node's values, sends nothing of that row.
TEST_F(ProcessRowRefusal, APassIsRefusedForTheRowItStrikesWithNamingWhoChoseIt)
{
    const auto install = fixture->install();
    install->communicationTypeIndex = 1;
    fixture->setArcRows({arcRow(3, 180, 53, 100, 18, 0.3)});
    fixture->pattern->setCurrentChildrenIsSuppress(true);
    ASSERT_TRUE(addPass());
    const std::string weldStartsRow = "Weldstart_0: process row 3 (craft_voltage) holds the welding voltage 53 V, "
                                      "outside 0 to 50 V, the range weld_agent takes";
    EXPECT_EQ(refusal(*fixture), weldStartsRow) << "the weld start strikes nothing; its row goes to the beads";

    fixture->root->weldImitateRun = true;
    EXPECT_EQ(refusal(*fixture), "") << "dry run";
    fixture->root->weldImitateRun = false;
    fixture->weldStart->isSuppress = true;
    EXPECT_EQ(refusal(*fixture), "") << "the weld start suppressed by its own flag: the beads strike nothing";
    fixture->weldStart->isSuppress = false;

    std::shared_ptr<TreeNode> passTree;
    for (const auto& child : fixture->patternTree->getChildren())
        if (WeldStartHost::contributionOf<MultiWeldProgramNodeContribution>(child))
            passTree = child;
    fixture->addBefore(fixture->patternTree, passTree, serviceTypeName<WeldParametersProgramNodeService>());
    EXPECT_EQ(refusal(*fixture), "") << "the beads strike with the weld-parameters node's values";
}

// The edges of the limits are what the welder takes: a seam at the highest
// speed, current and voltage runs to its end through the I/O (10 on the
// analog outputs) and through weld_agent.
TEST_F(ProcessRowRefusal, RowsAtTheEdgesOfTheLimitsWeldToTheEnd)
{
    const auto install = fixture->install();
    for (const short communication : {short(0), short(1)}) {
        SCOPED_TRACE(communication == 0 ? "io" : "weld_agent");
        auto row = arcRow(3, 550, 50, 550, 50, 0.1);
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

// A weld-parameters node and a spot keep currents and voltages of their
// own: one the welder, in the form that is given it, cannot take leaves the
// program without a script, naming the node and the key. A fraction of an
// ampere is weld_agent's refusal only; the analog output's range is the
// I/O form's; a laser, and a dry run, send none of them.
TEST_F(ProcessRowRefusal, NodeValuesTheWelderCannotTakeAreRefusedNamingNodeAndKey)
{
    struct Case
    {
        bool spot; // else a weld-parameters node
        const char* key;
        double value;
        int weldType;
        short communication;
        bool dryRun;
        const char* refusal; // after the node's title; empty: a script is written
    };
    const Case cases[] = {
        {false, "onVoltagePara", 53, 0, 1, false,
            "holds the welding voltage 53 V, outside 0 to 50 V, the range weld_agent takes"},
        {false, "offVoltagePara", 53, 0, 1, false,
            "holds the end voltage 53 V, outside 0 to 50 V, the range weld_agent takes"},
        {false, "onCurrentPara", 600, 0, 2, false,
            "holds the welding current 600 A, outside 0 to 550 A, the range weld_agent takes"},
        {false, "offCurrentPara", 10.5, 0, 1, false, "holds the end current 10.5 A: currents are set in whole amperes"},
        {false, "onCurrentPara", 10.5, 0, 0, false, ""},
        {false, "onVoltagePara", 53, 0, 0, false,
            "holds the welding voltage 53 V, which needs 10.6 on the analog output for machine \"Atsen 350\", outside "
            "its 0 to 10"},
        {false, "offVoltagePara", -5, 0, 0, false, "holds the end voltage -5 V, outside 0 to 55 V"},
        {false, "onVoltagePara", -5, 0, 0, false,
            "holds the welding voltage -5 V, below 0 V, which the analog output cannot give"},
        {false, "onVoltagePara", 53, 1, 0, false, ""},
        {true, "spotVoltage", 53, 0, 1, false,
            "holds the welding voltage 53 V, outside 0 to 50 V, the range weld_agent takes"},
        {true, "spotCurrent", 600, 0, 1, false,
            "holds the welding current 600 A, outside 0 to 550 A, the range weld_agent takes"},
        {true, "spotCurrent", 10.5, 0, 1, false, "holds the welding current 10.5 A: currents are set in whole amperes"},
        {true, "spotCurrent", 10.5, 0, 0, false, ""},
        {true, "spotVoltage", 53, 0, 0, false,
            "holds the welding voltage 53 V, which needs 10.6 on the analog output for machine \"Atsen 350\", outside "
            "its 0 to 10"},
        {true, "spotVoltage", 53, 0, 1, true, ""},
    };
    const auto install = fixture->install();
    auto laser = laserRow(3, 4, 2, 0, 0);
    laser.craft_speed = 10;
    fixture->setLaserRows({laser});
    fixture->setArcRows({arcRow(3, 180, 22, 100, 18, 0.3)});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value) + " in form " + std::to_string(c.weldType)
            + "/" + std::to_string(c.communication) + (c.dryRun ? ", dry run" : ""));
        install->weldTypeIndex = c.weldType;
        install->communicationTypeIndex = c.communication;
        fixture->root->weldImitateRun = c.dryRun;
        const auto node = fixture->add(fixture->weldStartTree,
            c.spot ? serviceTypeName<SpotProgramNodeService>() : serviceTypeName<WeldParametersProgramNodeService>());
        const auto contribution = WeldStartHost::contributionOf<ProgramNodeContribution>(node);
        ASSERT_TRUE(contribution);
        const auto model = std::dynamic_pointer_cast<HostProgramNode>(node->getProgramNode())->dataModel();
        if (c.spot)
            WeldStartHost::contributionOf<SpotProgramNodeContribution>(node)->chkSpotStandardParamClicked = false;
        model->set(c.key, c.value);
        EXPECT_EQ(refusal(*fixture),
            *c.refusal ? contribution->getTitle() + ": key '" + c.key + "' " + c.refusal : std::string());
        fixture->weldStartTree->removeChild(node);
    }
}

// A row that lost a value (its pair cut off or left empty) would send 0, a
// value nobody stored: where a node uses that value it is refused, in every
// form; the welding current and voltage (a laser row: its power) and the
// end values where the seam strikes, its speed and weave wherever its
// segments move, also in a dry run. A 0 the row holds is its own.
TEST_F(ProcessRowRefusal, ARowWithoutAValueIsRefusedWhereTheValueIsUsed)
{
    const std::string arc = ProcessParameterRows::formatArc(arcRow(3, 180, 22, 100, 18, 0.3));
    const std::string laser = ProcessParameterRows::formatLaser(laserRow(3, 4, 2, 0, 0));
    const auto without
        = [](std::string row, const std::string& piece) { return weldable_rows::edited(std::move(row), piece, ""); };
    const std::string current = "craft_current:180.000000/";
    const struct
    {
        int weldType;
        short communication;
        std::string row;
        const char* refusal; // after "Weldstart_0: process row 3 "; empty: a script is written
        bool inDryRun = false; // refused in a dry run too
    } cases[] = {
        {0, 0, without(arc, current), "(craft_current) holds no welding current, so the welder would be given 0 A"},
        {0, 1, without(arc, current), "(craft_current) holds no welding current, so the welder would be given 0 A"},
        {0, 0, without(arc, "craft_voltage:22.000000/"),
            "(craft_voltage) holds no welding voltage, so the welder would be given 0 V"},
        {0, 0, weldable_rows::edited(arc, current, "craft_current:/"),
            "(craft_current) holds no welding current, so the welder would be given 0 A"},
        {0, 1, without(arc, "craft_off_current:100.000000/"),
            "(craft_off_current) holds no end current, so the welder would be given 0 A"},
        {0, 0, without(arc, "craft_weave:0.000000/"), "(craft_weave) holds no weave shape, which would be read as 0",
            true},
        {0, 0, without(arc, "craft_speed:10.000000/"), "(craft_speed) holds no speed, which would be read as 0 mm/s",
            true},
        {0, 0, arc, ""},
        {0, 0,
            weldable_rows::edited(weldable_rows::edited(arc, current, "craft_current:0.000000/"),
                "craft_voltage:22.000000/", "craft_voltage:0.000000/"),
            ""},
        {1, 0, without(laser, "craft_power:4.000000/"),
            "(craft_power) holds no laser power, so the welder would be given 0"},
        {1, 0, laser, ""},
    };
    const auto install = fixture->install();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row + " in form " + std::to_string(c.weldType) + "/" + std::to_string(c.communication));
        install->weldTypeIndex = c.weldType;
        install->communicationTypeIndex = c.communication;
        // Set after the installation was loaded, by hand or by a program.
        (c.weldType == 1 ? install->lasProcessParameters : install->processParameters)
            = std::vector<std::string>{c.row};
        const std::string refused = *c.refusal ? std::string("Weldstart_0: process row 3 ") + c.refusal : "";
        EXPECT_EQ(refusal(*fixture), refused);
        fixture->root->weldImitateRun = true;
        EXPECT_EQ(refusal(*fixture), c.inDryRun ? refused : "") << "a dry run moves, and strikes nothing";
        fixture->root->weldImitateRun = false;
    }
}
