// The weld start's lines of the robot script: the approach move, the arc
// start in each welder form, the laser start and the arc-detection thread.

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

#include "weld_start_host.h"

using namespace weldstart_test;

namespace {

// The move half of a script, from the pose and joints Fixture puts on the node. The cases that
// strike no arc expect exactly these five lines, so an extra line fails them as surely as a
// missing one.
const std::vector<std::string> kMoveL{"setTcpOffset({0,0,0,0,0,0})", "Weldstart_0_p = {0.5,0,0.2,3.14,0,0}",
    "Weldstart_0_q = {0,-1,1.5,0,1.57,0}", "moveLine(Weldstart_0_p,1.2, 0.25, 0, 0)", "speedFractionCritical(true)"};

// Both ranges end at 10 on the analog output: 180 A of 550 A gives 3.27273 and 22 V of 50 V gives
// 4.4. The end values 100 A and 18 V give 1.81818 and 3.6 in the same way. The set-points go out
// before the gas, and the gas runs and is shut again before the arc port is switched on.
const std::vector<std::string> kIoArcStart{// 180 A and 22 V through the first built-in machine's conversions.
    "on_arc_current=3.27273", "on_arc_voltage=4.4", "on_arc_front_gas_supply_time=0.5", "off_arc_current=1.81818",
    "off_arc_voltage=3.6", "off_arc_burn_back_time=0.3", "off_arc_lag_gas_supply_time=0.3",
    "setStandardAnalogOutput(given_current_port,on_arc_current)",
    "setStandardAnalogOutput(given_voltage_port,on_arc_voltage)",
    "weld_pre_flow_under_way=on_arc_front_gas_supply_time", "setStandardDigitalOutput(gas_port,true)",
    "sleep(on_arc_front_gas_supply_time)", "weld_pre_flow_under_way=false", "setStandardDigitalOutput(gas_port,false)",
    "setStandardDigitalOutput(arc_port,true)"};

// The device form sends 180 and 22 unscaled, because no analog output lies between. The order is
// that of the I/O form: set-points, gas on, wait, gas off, arc on.
const std::vector<std::string> kDeviceArcStart{"weld_rpc_service.setCurrent(180)",
    "weld_rpc_service.setVoltageSeparationModel(22)", "weld_pre_flow_under_way=0.5", "weld_rpc_service.setGasStatus(1)",
    "sleep(0.5)", "weld_pre_flow_under_way=false", "weld_rpc_service.setGasStatus(2)",
    "weld_rpc_service.setWeldingStatus(1)"};

// Appends the parts in the order given, so an expected script reads as move first and arc start
// second.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// A weld start with a taught seam start, arc row 3 and detection off. Each test changes only what
// it is about and then calls script(), which writes the lines anew from the settings of that
// moment.
struct Fixture : WeldStartHost
{
    Fixture()
    {
        // The rows have to be in place before buildPattern: a weld start takes the default row
        // when it is created, and row 3 becomes the default here. The arc cases assert that id
        // before they compare any script.
        setArcRows({arcRow(3, 180, 22, 100, 18, 0.3)});
        buildPattern();
        // The six pose values come back in the script as Weldstart_0_p and the six joint values as
        // Weldstart_0_q, so a change here has to be carried into kMoveL and into the joint move's
        // expected lines.
        weldStart->weldstart_pose = std::vector<double>{0.5, 0, 0.2, 3.14, 0, 0};
        weldStart->weldstart_joints = std::vector<double>{0, -1, 1.5, 0, 1.57, 0};
        weldStart->weldstart_is_define = true;
        root->weldArcDetetion = false;
        // Something to weld, whichever way the node moves to the seam: a
        // seam with nothing to weld strikes no arc.
        add(weldStartTree, serviceTypeName<CircularProgramNodeService>());
    }
    std::vector<std::string> script() { return scriptOf(*weldStart); }
};

// Where the thread text starts, or the end.
std::vector<std::string> beforeThread(const std::vector<std::string>& lines)
{
    // With no thread in the script, find gives the end and the whole script is returned, so cases
    // with and without detection compare the same way.
    auto it = std::find(lines.begin(), lines.end(), "detection_arcing_thread=thread(function()");
    return std::vector<std::string>(lines.begin(), it);
}

// Looks for the line that starts the thread, not the one that defines it: a thread that is defined
// but not run counts as none.
bool hasThread(const std::vector<std::string>& lines)
{
    return std::find(lines.begin(), lines.end(), "run(detection_arcing_thread)") != lines.end();
}

} // namespace

struct ArcCase
{
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // 0 expects the I/O lines, 1 the weld_rpc_service lines.
    short communication;
    short machine;
    bool detection;
    std::vector<std::string> expected;
    // Kept apart from detection because the two can differ: machine 2 in the device form has
    // detection switched on and still gets no thread.
    bool thread;
};

class WeldStartArcScript : public ::testing::TestWithParam<ArcCase>
{ };

TEST_P(WeldStartArcScript, MoveThenArcStartInTheWelderForm)
{
    const ArcCase& c = GetParam();
    Fixture f;
    // Set after the pattern is built, so the test also shows that the node reads the welder form
    // when it writes its script and not when it is created.
    f.install()->communicationTypeIndex = c.communication;
    f.install()->weldingMachineType = c.machine;
    f.root->weldArcDetetion = c.detection;
    ASSERT_EQ(f.weldStart->parameterID, 3) << "a node created new takes the installation's default row";
    const auto lines = f.script();
    EXPECT_EQ(beforeThread(lines), c.expected);
    EXPECT_EQ(hasThread(lines), c.thread);
}

// Machine 4 is expected to write the same lines as machine 0, thread included. Machine 2 keeps the
// arc start and loses only the thread, as a thread would poll a success signal for it in vain.
INSTANTIATE_TEST_SUITE_P(Forms, WeldStartArcScript,
    ::testing::Values(ArcCase{"io", 0, 0, false, joined({kMoveL, kIoArcStart}), false},
        ArcCase{"io_detection", 0, 0, true, joined({kMoveL, kIoArcStart}), true},
        ArcCase{"device", 1, 0, false, joined({kMoveL, kDeviceArcStart}), false},
        ArcCase{"device_detection", 1, 0, true, joined({kMoveL, kDeviceArcStart}), true},
        ArcCase{"device_direct_driver", 1, 4, true, joined({kMoveL, kDeviceArcStart}), true},
        ArcCase{"device_without_success_signal", 1, 2, true, joined({kMoveL, kDeviceArcStart}), false}),
    [](const ::testing::TestParamInfo<ArcCase>& info) { return std::string(info.param.name); });

// Each of the three switches alone has to stop the arc start, while the move to the seam start is
// still written in full. The id -1 stands for no row and is no error, unlike an id the table
// lacks.
TEST(WeldStartScript, NoArcLinesWithoutARowDryRunOrArcChoice)
{
    const struct
    {
        const char* what;
        std::function<void(Fixture&)> set;
    } cases[] = {
        {"process row No", [](Fixture& f) { f.weldStart->parameterID = -1; }},
        {"dry run", [](Fixture& f) { f.root->weldImitateRun = true; }},
        {"arc switched off on the node", [](Fixture& f) { f.weldStart->chk_whethere_to_arc = false; }},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case keeps one case's switch from hiding the effect of the
        // next.
        Fixture f;
        c.set(f);
        EXPECT_EQ(f.script(), kMoveL) << c.what;
    }
}

// A row deleted in the installation is never struck with zeros: the node is
// not defined, and asked for its script all the same it says which row and
// what it does with it. Without an arc its segments still move at the row's
// speed: without the row they would write no move; with no segment that
// moves the row is not needed. A dry run moves at the row's speed too, and
// strikes with it once it is switched off.
TEST(WeldStartScript, RowDeletedInTheInstallationIsNamedInsteadOfAScript)
{
    const std::string strikes = "Weldstart_0: it strikes the arc with process row 7, which the arc table does not hold";
    const std::string moves
        = "Weldstart_0: its segments move at the speed of process row 7, which the arc table does not hold";
    // When several reasons apply, one is named. With the arc on and no dry run it is the strike,
    // though the segment moves too; in a dry run with a moving segment it is the speed; in a dry
    // run without one it is the strike again.
    const struct
    {
        const char* what;
        bool arc;
        bool dryRun;
        bool segmentMoves;
        std::string refusal; // empty: the script is written
    } cases[] = {
        {"arc on", true, false, true, strikes},
        {"arc switched off", false, false, true, moves},
        {"dry run", true, true, true, moves},
        {"arc switched off, no segment moves", false, false, false, ""},
        {"dry run, no segment moves", true, true, false, strikes},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The fixture's table holds only row 3, so 7 is an id without a row.
        f.weldStart->parameterID = 7;
        f.weldStart->chk_whethere_to_arc = c.arc;
        f.root->weldImitateRun = c.dryRun;
        f.weldStartTree->getChildren().front()->setSuppressed(!c.segmentMoves);
        // isDefined and the script have to agree: a node reported as defined must write its lines,
        // and one that is not must refuse.
        EXPECT_EQ(f.weldStart->isDefined(), c.refusal.empty()) << c.what;
        // Both ways out are checked. A script where a refusal was due fails on the first
        // comparison in the try block, and a refusal where none was due fails in the handler, as
        // its text is not empty. An exception of another type is not caught and fails the test.
        try {
            const auto lines = f.script();
            EXPECT_EQ(c.refusal, "") << c.what << ": a script was written";
            EXPECT_EQ(lines, kMoveL) << c.what;
        } catch (const std::runtime_error& refusal) {
            EXPECT_EQ(refusal.what(), c.refusal) << c.what;
        }
    }
}

TEST(WeldStartScript, SuppressedNodeWritesOnlyItsChildren)
{
    Fixture f;
    // Put in front of the existing child so that its first line is also the first line of the
    // whole output.
    f.addBefore(f.weldStartTree, f.weldStartTree->getChildren().front(), serviceTypeName<LinearProgramNodeService>());
    f.weldStart->isSuppress = true;
    auto writer = std::make_shared<ScriptTextWriter>();
    // writeNode goes through the tree node, so the children are written too; scriptOf would call
    // the weld start's own generateScript and miss what this test is about.
    writer->writeNode(f.weldStartTree);
    const auto lines = writer->lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Linear_0_end_p = {0,0,0,0,0,0}") << "the segment's lines come first";
    for (const auto& line : lines)
        EXPECT_EQ(line.find("Weldstart_0"), std::string::npos) << line;
}

TEST(WeldStartScript, JointMoveReachesTheSeamStartBeforeTheArc)
{
    Fixture f;
    // Two separate flags hold the choice of move, so both are changed to leave exactly one
    // selected.
    f.weldStart->movel_is_select = false;
    f.weldStart->movej_is_select = true;
    const auto lines = f.script();
    // The joint move solves the pose through inverseKinematics, with the taught joints as first
    // argument, and has no speedFractionCritical line after it. The arc start that follows is the
    // same as after a linear move.
    const std::vector<std::string> move{"setTcpOffset({0,0,0,0,0,0})", "Weldstart_0_p = {0.5,0,0.2,3.14,0,0}",
        "Weldstart_0_q = {0,-1,1.5,0,1.57,0}",
        "moveJoint(inverseKinematics(Weldstart_0_q,Weldstart_0_p), 1.39626, 1.0472, 0, 0)"};
    EXPECT_EQ(beforeThread(lines), joined({move, kIoArcStart}));
}

TEST(WeldStartScript, ScriptSafeNamesOfTheNodeVariables)
{
    Fixture f;
    f.weldStart->weldstart_basic_name = std::string("焊接");
    f.weldStart->weldstart_guss_number_name = 4;
    const auto lines = f.script();
    // Each character outside ASCII becomes a u and its four hexadecimal digits: U+710A and U+63A5
    // give u710au63a5, and the number 4 is joined with an underscore. The definition and the move
    // must use the same spelling, or the move would name a variable that is not set.
    EXPECT_EQ(lines.at(1), "u710au63a5_4_p = {0.5,0,0.2,3.14,0,0}");
    EXPECT_EQ(lines.at(3), "moveLine(u710au63a5_4_p,1.2, 0.25, 0, 0)");
}

TEST(WeldStartScript, LaserStartRisesToThePeakPower)
{
    const struct
    {
        // Milliseconds in the row, seconds in the script: 500 is written as 0.5.
        int rampMs;
        const char* riseValue;
    } cases[] = {{0, "slow_rise_number=0"}, {500, "slow_rise_number=0.5"}, {250, "slow_rise_number=0.25"}};
    for (const auto& c : cases) {
        Fixture f;
        f.install()->weldTypeIndex = 1;
        // The laser row has to carry id 3 again, because the node kept that id from the arc row it
        // was created with.
        f.setLaserRows({laserRow(3, 4, 2, c.rampMs, 300)});
        const auto lines = f.script();
        // The rise takes steps of 0.1 s. For 500 ms there are 5 steps, and a peak of 4 goes out as
        // 0.8, 1.6, 2.4, 3.2 and 4. For 250 ms, 2.5 is rounded up to 3 steps. For 0 ms there are
        // none: max(0,1) puts the full peak out at once and the loop is skipped. The 1e-9 keeps a
        // quotient a hair above a whole number from adding a step.
        const std::vector<std::string> expected = joined({kMoveL,
            {"peak_power_number=4", "scanning_frequency_number=2", c.riseValue, "slow_fall_number=0.3", "do",
                "  local number_of_rise_cycles = math.ceil(slow_rise_number / 0.1 - 1e-9)",
                // The power is the rise's: the laser goes on at its first
                // step (at the peak without a rise time).
                "  setStandardAnalogOutput(peak_power_io,math.min(peak_power_number,peak_power_number/"
                "math.max(number_of_rise_cycles,1)))",
                "  setStandardDigitalOutput(laser_arc_start_output_io,true)",
                "  setStandardAnalogOutput(scanning_frequency_io,scanning_frequency_number)",
                "  for i=1,number_of_rise_cycles do",
                "    "
                "setStandardAnalogOutput(peak_power_io,math.min(peak_power_number,peak_power_number/"
                "number_of_rise_cycles*i))",
                "    sleep(0.1)", "  end", "  setStandardAnalogOutput(peak_power_io,peak_power_number)", "end"}});
        EXPECT_EQ(lines, expected) << c.rampMs;
        EXPECT_FALSE(hasThread(lines)) << "the laser start has no detection thread";
    }
}

TEST(WeldStartScript, DetectionThreadInBothForms)
{
    for (short communication : {short(0), short(1)}) {
        Fixture f;
        f.install()->communicationTypeIndex = communication;
        f.root->weldArcDetetion = true;
        const auto lines = f.script();
        const auto first = std::find(lines.begin(), lines.end(), "detection_arcing_thread=thread(function()");
        ASSERT_NE(first, lines.end());
        // Runs to the end of the script, so the main program's own wait after the thread's start
        // is compared as well.
        const std::vector<std::string> thread(first, lines.end());
        const bool io = communication == 0;
        const std::string off
            = io ? "setStandardDigitalOutput(arc_port,false)" : "weld_rpc_service.setWeldingStatus(2)";
        const std::string on = io ? "setStandardDigitalOutput(arc_port,true)" : "weld_rpc_service.setWeldingStatus(1)";
        // The digital input is a truth value and the device answers with 0 or 1, so the forms need
        // different conditions for the same question.
        const std::string missing
            = io ? "not getStandardDigitalInput(arc_detection_port)" : "weld_rpc_service.getArcSuccessful() == 0";
        // Every strike is waited for alike, up to a read half a cycle or more
        // past the preparation time.
        const std::string inTime = "initial_time < on_arc_prepare_time + sched.sync_time / 2";
        // A failed first strike is followed by up to on_arc_repeat_times more, each switching the
        // arc off, waiting 0.2 s and striking with the clock back at 0. The message adds 1 for the
        // first strike: 3 repeats give 4 tries, 0 repeats give 1 try. Behind the thread's start
        // the main program waits for the success signal, so it does not move on without an arc.
        // The doubled and trailing blanks are part of the compared text.
        const std::vector<std::string> expected{"detection_arcing_thread=thread(function()",
            "local arcing_successful_0 = false", "initial_time = 0", "arc_strike_pending = true",
            "weld_arc_place = \" at Weldstart_0\"", "  while true do", "    sched.sync_program_point()",
            "    if arc_strike_pending then", "      arc_strike_pending = false",
            // The thread's first cycle has passed since the strike.
            "      initial_time = sched.sync_time", "      while " + missing + " and " + inTime + " do",
            "        initial_time = initial_time + sched.sync_time ", "        sync()", "      end", "    end",
            io ? "    if  not getStandardDigitalInput(arc_detection_port) then"
               : "    if weld_rpc_service.getArcSuccessful() == 0 then",
            "      local count = 0", "      while count < on_arc_repeat_times do", "        count = count + 1",
            "        if arcing_successful_0 == false then", "          " + off, "          sleep(0.2)",
            "          " + on, "          initial_time = 0", "          while " + missing + " and " + inTime + " do",
            "            initial_time = initial_time + sched.sync_time ", "            sync()", "          end",
            io ? "          if getStandardDigitalInput(arc_detection_port) then"
               : "          if weld_rpc_service.getArcSuccessful() == 1 then",
            "            arcing_successful_0 = true", "            break", "          end", "          " + off,
            "        end", "      end", "      if arcing_successful_0 == false then", "        " + off,
            "        sleep(0.2)",
            "        textmsg(\"the arc did not strike after \", count + 1, count + 1 == 1 and \" try\" or \" "
            "tries\", \" at Weldstart_0\")",
            "        abort()", "      end", "    end",
            io ? "    while not getStandardDigitalInput(arc_detection_port) do"
               : "    while weld_rpc_service.getArcSuccessful() == 0 do",
            "      sleep(0.2)", "      " + off, "      sleep(0.2)",
            "      textmsg(\"the arc went out\", \" at Weldstart_0\")", "      abort()", "    end", "  end",
            "end,\"Thread_0\")", "run(detection_arcing_thread)", "sched.sync_program_point()",
            io ? "while getStandardDigitalInput(arc_detection_port) == false do"
               : "while weld_rpc_service.getArcSuccessful() == 0 do",
            "  sync()", "end"};
        EXPECT_EQ(thread, expected) << (io ? "io" : "device");
        // In the device form no line may touch a digital port, neither to switch the arc nor to
        // read the signal.
        if (!io) {
            for (const auto& line : thread)
                EXPECT_EQ(line.find("StandardDigital"), std::string::npos) << line;
        }
    }
}

TEST(WeldStartScript, IoFormStartsTheThreadWhateverTheMachine)
{
    // Machine 2 is in the list on purpose: it gets no thread in the device form, but here the
    // signal comes from a digital input and the machine does not matter.
    for (short machine : {short(1), short(2), short(5)}) {
        Fixture f;
        f.install()->weldingMachineType = machine;
        if (machine == 5) {
            // A machine of the user's own converts by its calibration.
            ASSERT_TRUE(f.install()->saveVoltageAndCurrentConversionFormula("M", {0, 10}, {0, 50}, {0, 10}, {0, 550}));
            // The calibration is stored under a name, so the same name has to be listed and
            // selected for the script to find it.
            f.install()->allWeldingMachineNames = std::vector<std::string>{"M"};
            f.install()->selectWeldingMachineName = std::string("M");
        }
        f.root->weldArcDetetion = true;
        EXPECT_TRUE(hasThread(f.script())) << machine;
    }
}

TEST(WeldStartScript, KillThreadIsOneLine)
{
    Fixture f;
    auto writer = std::make_shared<ScriptTextWriter>();
    // Called directly with its own writer, since the node's own script does not contain this line.
    // The thread name passed in must be the one the detection thread is assigned to.
    f.weldStart->killThreadDetectionArcing(writer, "detection_arcing_thread");
    EXPECT_EQ(writer->lines(), std::vector<std::string>{"kill(detection_arcing_thread)"});
}
