// A pause in the middle of a seam switches the arc (or laser) off; when the
// program plays on, the arc is struck again while the arm stands, in every
// welder form, and only then does the arm go on with the seam: no stretch of
// it is travelled unwelded. An arc that does not come again ends the run
// where the arm stands. The run goes in real time so that the pause lands in
// the middle of the seam.

#include <algorithm>
#include <functional>
#include <optional>

#include "spot/spot/spot_program_node_contribution.h"
#include "weld_start_run_fixture.h"

using namespace weldstart_test;
using nlohmann::json;

namespace {

struct FormCase
{
    const char* name;
    int weldType;
    short communication;
    short machine;
    const char* machineName;
    bool detection;
    short restrikes;
    // What the timeline shows when the arc (or laser) is switched on or off.
    const char* kind;
    const char* on;
    const char* off;
};

const std::vector<FormCase>& formCases()
{
    static const std::vector<FormCase> cases{
        {"io, detection, no re-strike allowed", 0, 0, 0, "", true, 0, "output", "arc on", "arc off"},
        {"io without detection", 0, 0, 0, "", false, 2, "output", "arc on", "arc off"},
        {"laser", 1, 0, 0, "", false, 2, "output", "laser on", "laser off"},
        {"device, detection", 0, 1, 0, "", true, 0, "device", "setWeldingStatus(1)", "setWeldingStatus(2)"},
        {"device, direct driver", 0, 1, 3, "AOTAI", true, 0, "device", "setWeldingStatus(1)", "setWeldingStatus(2)"},
    };
    return cases;
}

// The forms that watch the arc with the simulator's script welder, whose
// strike a test can make fail or come late (the direct driver's welder is
// weld_agent's own).
std::vector<FormCase> watchedArcForms()
{
    std::vector<FormCase> watched;
    for (const FormCase& c : formCases()) {
        if (c.detection && std::string(c.machineName) != "AOTAI")
            watched.push_back(c);
    }
    return watched;
}

// The timeline from the pause on: the arc switches and the moves after it.
struct AfterPause
{
    double playedOn = -1;
    bool onAtPause = false;
    std::vector<std::pair<double, bool>> switches; // time, on
    struct Move
    {
        double t;
        bool arc;
        bool resumed;
    };
    std::vector<Move> moves;
};

class PauseResumeRun : public WeldStartRun
{
protected:
    // Plays the script in real time and pauses it once the seam has welded
    // for a while; the state once paused.
    json pauseMidSeam(const std::string& script)
    {
        sim.admin().call("setRunOptions", json::array({json{{"real_time", true}}}));
        const auto loaded = sim.admin().call("loadScript", {script});
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump();
        sim.admin().call("playScript");
        bool welding = false;
        while (!welding && std::chrono::steady_clock::now() < until) {
            for (const auto& event : sim.admin().call("getTimeline", {0}))
                welding = welding || (event.value("kind", std::string()) == "move" && event.value("arc", false));
            QThread::msleep(10);
        }
        EXPECT_TRUE(welding) << "the seam never started";
        QThread::msleep(500);
        sim.admin().call("pauseScript");
        return waitWhile({"running"});
    }

    // Sends a word and waits for the run to leave the states it was in.
    json end(const char* method, std::initializer_list<const char*> states)
    {
        sim.admin().call(method);
        return waitWhile(states);
    }

    json waitWhile(std::initializer_list<const char*> states)
    {
        json state;
        for (;;) {
            state = sim.admin().call("getRun");
            const std::string name = state["state"];
            const bool still = std::find(states.begin(), states.end(), name) != states.end();
            if (!still || std::chrono::steady_clock::now() >= until)
                return state;
            QThread::msleep(10);
        }
    }

    // Sets the installation to the form, with weld_agent running (and the
    // direct driver selected in it) where the form needs it.
    void prepare(const FormCase& c)
    {
        agent.reset();
        if (c.communication != 0) {
            ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
            agent = std::make_unique<ChildProcess>(ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
            std::string why;
            ASSERT_TRUE(agent->start(&why)) << why;
            ASSERT_TRUE(deviceServiceReady(std::chrono::seconds(20))) << agent->output();
            httplib::Client service("127.0.0.1", 30303);
            const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "setVendorName"},
                {"params", {std::string(c.machineName) == "AOTAI" ? "AOTAI" : "ArtenPlus350"}}};
            ASSERT_TRUE(service.Post("/jsonrpc", request.dump(), "application/json"));
        }
        const auto install = fixture->install();
        install->weldTypeIndex = c.weldType;
        install->communicationTypeIndex = c.communication;
        install->weldingMachineType = c.machine;
        install->selectWeldingMachineName = std::string(c.machineName);
        install->repeatTimesParam = c.restrikes;
        fixture->root->weldArcDetetion = c.detection;
        if (c.weldType == 1) {
            auto row = laserRow(3, 4, 2, 0, 0);
            row.craft_speed = 10;
            fixture->setLaserRows({row});
        }
    }

    // Runs a test in each form in turn, weld_agent ended after each; a
    // fatal failure in one form ends the whole test.
    void inEachForm(const std::vector<FormCase>& forms, const std::function<void(const FormCase&)>& test)
    {
        for (const FormCase& form : forms) {
            SCOPED_TRACE(form.name);
            prepare(form);
            if (!HasFatalFailure())
                test(form);
            if (agent)
                agent->stop();
            if (HasFatalFailure())
                return;
        }
    }

    AfterPause afterPause(const FormCase& c)
    {
        AfterPause seen;
        bool paused = false;
        bool on = false;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            const double t = event.value("t", 0.0);
            if (kind == "run" && mentions(event, "going on after the pause"))
                seen.playedOn = t;
            else if (kind == "run" && event.value("text", std::string()) == "pause") {
                paused = true;
                seen.onAtPause = on;
            } else if (kind == c.kind && !event.value("end_of_run", false)
                && (mentions(event, c.on) || mentions(event, c.off))) {
                on = mentions(event, c.on);
                if (paused)
                    seen.switches.emplace_back(t, on);
            } else if (kind == "move" && seen.playedOn >= 0) {
                seen.moves.push_back({t, event.value("arc", false), event.value("resumed", false)});
            }
        }
        return seen;
    }

    const std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::unique_ptr<ChildProcess> agent;
};

} // namespace

TEST_F(PauseResumeRun, SeamStrikesAgainBeforeTheArmGoesOnAfterAPause)
{
    inEachForm(formCases(), [&](const FormCase& c) {
        const std::string script = fixture->runScript();
        const json paused = pauseMidSeam(script);
        ASSERT_EQ(paused["state"], "paused") << paused.dump();
        QThread::msleep(200);
        const json state = end("playScript", {"running", "paused"});
        EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << script;

        const AfterPause seen = afterPause(c);
        ASSERT_GE(seen.playedOn, 0);
        EXPECT_TRUE(seen.onAtPause) << "the pause came in the middle of the seam";
        ASSERT_GE(seen.switches.size(), 3u) << "off by the pause, on again, off at the seam's end";
        EXPECT_FALSE(seen.switches[0].second);
        EXPECT_TRUE(seen.switches[1].second) << "struck again";
        EXPECT_GE(seen.switches[1].first, seen.playedOn) << "once the program plays on";
        EXPECT_FALSE(seen.switches.back().second) << "the seam ends its arc";
        std::size_t strikes = 0;
        for (const auto& change : seen.switches)
            strikes += change.second ? 1 : 0;
        EXPECT_EQ(strikes, 1u) << "one strike after the pause, no needless re-strike";

        // The arm goes on with the interrupted move only once the arc burns;
        // every move up to the seam's arc-off is welded.
        ASSERT_FALSE(seen.moves.empty());
        EXPECT_TRUE(seen.moves.front().resumed) << "the rest of the interrupted move comes first";
        EXPECT_GE(seen.moves.front().t, seen.switches[1].first);
        const double arcOff = seen.switches[2].first;
        for (const auto& move : seen.moves) {
            if (move.t < arcOff) {
                EXPECT_TRUE(move.arc) << "a move at " << move.t << " s with the arc off";
            }
        }
    });
}

// Where the arc is watched, an arc that does not come again after a pause
// ends the run where the arm stands, with the welder off and a message that
// says so: the rest of the seam is never travelled unwelded.
TEST_F(PauseResumeRun, ArcThatDoesNotComeAgainEndsTheRunBeforeTheArmMoves)
{
    inEachForm(watchedArcForms(), [&](const FormCase& c) {
        fixture->install()->repeatTimesParam = 1;
        const json paused = pauseMidSeam(fixture->runScript());
        ASSERT_EQ(paused["state"], "paused") << paused.dump();
        sim.admin().call("setScriptWelder", {{{"arc_fails", true}}});
        const json state = end("playScript", {"running", "paused"});
        EXPECT_EQ(state["state"], "aborted") << state.dump();
        EXPECT_EQ(abortMessage(), "the arc did not strike after 2 tries at Weldstart_0");

        const AfterPause seen = afterPause(c);
        EXPECT_TRUE(seen.moves.empty()) << "the arm did not go on";
        std::size_t strikes = 0;
        for (const auto& change : seen.switches)
            strikes += change.second ? 1 : 0;
        EXPECT_EQ(strikes, 2u) << "the strike and the one re-strike allowed";
        ASSERT_FALSE(seen.switches.empty());
        EXPECT_FALSE(seen.switches.back().second) << "the arc is off when the run ends";
        sim.admin().call("setScriptWelder", {{{"arc_fails", false}}});
    });
}

// A weld-parameters node at its defaults gives the arc 0.1 s and one
// re-strike. A welder whose arc comes just as that time ends is taken at the
// seam's start by the detection thread; after a pause the strike again
// judges it alike and the seam is welded to its end, struck once.
TEST_F(PauseResumeRun, ArcComingAsThePreparationTimeEndsIsTakenAfterAPauseAsAtTheStart)
{
    fixture->addBefore(
        fixture->patternTree, fixture->weldStartTree, serviceTypeName<WeldParametersProgramNodeService>());
    inEachForm(watchedArcForms(), [&](const FormCase& c) {
        const std::string script = fixture->runScript();
        ASSERT_NE(script.find("on_arc_prepare_time = 0.1"), std::string::npos) << script;
        ASSERT_NE(script.find("on_arc_repeat_times =1"), std::string::npos) << script;
        // Within the cycle in which the preparation time ends.
        sim.admin().call("setScriptWelder", {{{"strike_delay", 0.101}}});
        const json paused = pauseMidSeam(script);
        ASSERT_EQ(paused["state"], "paused") << paused.dump();
        const json state = end("playScript", {"running", "paused"});
        EXPECT_EQ(state["state"], "finished") << state.dump();

        const AfterPause seen = afterPause(c);
        std::size_t strikes = 0;
        for (const auto& change : seen.switches)
            strikes += change.second ? 1 : 0;
        EXPECT_EQ(strikes, 1u) << "the arc that came was taken";
        EXPECT_FALSE(seen.moves.empty()) << "the rest of the seam was welded";
        sim.admin().call("setScriptWelder", {{{"strike_delay", 0.1}}});
    });
}

// The strike again after a pause lets the gas flow for the pre-flow in
// force where the pause came, as every strike does: the weld-parameters
// node's (0.1 s) once it is written, the installation's (0.5 s) before it
// and in a later seam whose weld start strikes with its row.
enum class PreFlowProgram {
    ParametersBeforeTheSegment,
    ParametersAfterTheSegment,
    LaterSeamWithoutParameters,
};

struct PreFlowCase
{
    const char* name;
    PreFlowProgram program;
    double preFlow; // s
};

void PrintTo(const PreFlowCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreFlowOnResume : public PauseResumeRun, public ::testing::WithParamInterface<PreFlowCase>
{
protected:
    void build(PreFlowProgram program)
    {
        const auto parameters = program == PreFlowProgram::ParametersAfterTheSegment
            ? fixture->add(fixture->weldStartTree, serviceTypeName<WeldParametersProgramNodeService>())
            : fixture->addBefore(fixture->weldStartTree, fixture->weldStartTree->getChildren().front(),
                serviceTypeName<WeldParametersProgramNodeService>());
        ASSERT_TRUE(WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(parameters));
        if (program == PreFlowProgram::LaterSeamWithoutParameters)
            addSecondPattern();
    }

    // A second weld pattern, its weld start 30 mm further along y, with one
    // segment 20 mm along x.
    void addSecondPattern()
    {
        fixture->root->buildWeldProcess();
        const auto pattern = fixture->rootTree->getChildren().back();
        std::shared_ptr<TreeNode> startTree;
        for (const auto& child : pattern->getChildren())
            if (WeldStartHost::contributionOf<WeldStartProgramNodeContribution>(child))
                startTree = child;
        ASSERT_TRUE(startTree);
        const auto start = WeldStartHost::contributionOf<WeldStartProgramNodeContribution>(startTree);
        const auto install = fixture->install();
        auto pose = install->getRobotCurrentPose();
        const auto joints = install->getRobotCurrentJoints();
        const auto offset = install->getRobotCurrentTcpOffset();
        pose[1] += 0.03;
        start->setPose(pose, joints, offset);
        if (startTree->getChildren().empty())
            start->addLinear();
        pose[0] += 0.02;
        for (const auto& child : startTree->getChildren())
            if (auto linear = WeldStartHost::contributionOf<LinearProgramNodeContribution>(child))
                linear->setPose(pose, joints, offset);
    }

    // How long the gas flowed before the first strike after the pause.
    double preFlowAfterThePause(bool device)
    {
        bool paused = false;
        double on = -1;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            paused = paused || (kind == "run" && event.value("text", std::string()) == "pause");
            if (!paused || event.value("end_of_run", false))
                continue;
            std::optional<bool> gas;
            if (!device && kind == "output" && event.value("role", std::string()) == "gas")
                gas = event.value("value", false);
            else if (device && kind == "device" && event.value("method", std::string()) == "setGasStatus")
                gas = event["params"][0] == 1;
            if (gas && *gas && on < 0)
                on = event.value("t", 0.0);
            else if (gas && !*gas && on >= 0)
                return event.value("t", 0.0) - on;
        }
        return -1;
    }
};

TEST_P(PreFlowOnResume, TheStrikeAgainTakesThePreFlowInForce)
{
    const PreFlowCase& c = GetParam();
    build(c.program);
    if (HasFatalFailure())
        return;
    inEachForm(watchedArcForms(), [&](const FormCase& form) {
        const std::string script = fixture->runScript();
        // In the last seam's move.
        const auto state = runPausedInArcMove(script, ArcMove::Last);
        ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
        EXPECT_NEAR(preFlowAfterThePause(form.communication != 0), c.preFlow, 1e-6) << script;
    });
}

INSTANTIATE_TEST_SUITE_P(Programs, PreFlowOnResume,
    ::testing::Values(PreFlowCase{"ParametersBeforeTheSegment", PreFlowProgram::ParametersBeforeTheSegment, 0.1},
        PreFlowCase{"ParametersAfterTheSegment", PreFlowProgram::ParametersAfterTheSegment, 0.5},
        PreFlowCase{"LaterSeamWithoutParameters", PreFlowProgram::LaterSeamWithoutParameters, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// A pause that comes inside a strike's gas pre-flow switches the gas off.
// On resume the gas flows again for the whole pre-flow in force before the
// arc is struck, in the I/O and the device form: at the weld start's strike
// (the installation's 0.5 s), and at strikes after a weld-parameters node
// whose own pre-flow is 1 s: a multi-layer pass's bead, and a seam's strike
// again after a spot (which strikes with the installation's pre-flow in
// between).
enum class PausedStrike {
    WeldStart,
    BeadAfterParameters,
    SeamAfterSpot,
};

struct PausedPreFlowCase
{
    const char* name;
    PausedStrike strike;
    double preFlow; // s, in force at the paused strike
};

void PrintTo(const PausedPreFlowCase& c, std::ostream* os)
{
    *os << c.name;
}

class PauseInThePreFlow : public PauseResumeRun, public ::testing::WithParamInterface<PausedPreFlowCase>
{
protected:
    void build(PausedStrike strike)
    {
        if (strike == PausedStrike::WeldStart)
            return;
        const auto parameters = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(
            fixture->add(fixture->weldStartTree, serviceTypeName<WeldParametersProgramNodeService>()));
        ASSERT_TRUE(parameters);
        parameters->onFrontGasSupplyTimePara = 1.0;
        if (strike == PausedStrike::BeadAfterParameters) {
            ASSERT_TRUE(addPass());
            return;
        }
        // Linear_0, the weld-parameters node, a spot beside Linear_0's end,
        // Linear_1 20 mm further on.
        const auto install = fixture->install();
        auto pose = install->getRobotCurrentPose();
        const auto joints = install->getRobotCurrentJoints();
        const auto offset = install->getRobotCurrentTcpOffset();
        fixture->weldStart->addSpotPoint();
        const auto spot
            = WeldStartHost::contributionOf<SpotProgramNodeContribution>(fixture->weldStartTree->getChildren().back());
        ASSERT_TRUE(spot);
        spot->chkSpotStandardParamClicked = false;
        spot->spotCurrent = 120.0;
        spot->spotVoltage = 18.0;
        spot->spotTime = 0.3;
        pose[0] += 0.02;
        pose[1] += 0.005;
        spot->setNodePose(pose, joints, offset);
        pose[0] += 0.02;
        ASSERT_TRUE(appendLinear(pose));
    }

    // The gas switches and the strikes of the last run, in the order of the
    // run.
    struct Switch
    {
        double t;
        bool gas; // else the arc
        bool on;
        bool afterPause;
    };
    std::vector<Switch> gasAndArc(bool device)
    {
        std::vector<Switch> seen;
        bool paused = false;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            paused = paused || (kind == "run" && event.value("text", std::string()) == "pause");
            if (event.value("end_of_run", false))
                continue;
            const double t = event.value("t", 0.0);
            if (!device && kind == "output") {
                const std::string role = event.value("role", std::string());
                if (role == "gas" || role == "arc")
                    seen.push_back({t, role == "gas", event.value("value", false), paused});
            } else if (device && kind == "device" && event.contains("params") && !event["params"].empty()) {
                const std::string method = event.value("method", std::string());
                if (method == "setGasStatus" || method == "setWeldingStatus")
                    seen.push_back({t, method == "setGasStatus", event["params"][0] == 1, paused});
            }
        }
        return seen;
    }

    // What the welder did up to the pause: the strikes made, and whether
    // the gas and the arc were on.
    struct AtPause
    {
        int strikes = 0;
        bool gas = false;
        bool arc = false;
    };
    static AtPause atPause(const std::vector<Switch>& switches)
    {
        AtPause at;
        for (const Switch& s : switches) {
            if (s.afterPause)
                break;
            (s.gas ? at.gas : at.arc) = s.on;
            at.strikes += !s.gas && s.on ? 1 : 0;
        }
        return at;
    }

    static int strikes(const std::vector<Switch>& switches)
    {
        return int(std::count_if(switches.begin(), switches.end(), [](const Switch& s) { return !s.gas && s.on; }));
    }

    // Runs the script to its end, then again from where the robot stood,
    // held and paused at the time `holdAt` gives of that run's switches,
    // and played on; the switches of that run. A device call that waits
    // long on a busy machine moves the run's clock on: while the pause
    // lands elsewhere than `where` says, both runs are made again (three
    // times at most).
    std::vector<Switch> runPausedWhere(const std::string& script, bool device,
        const std::function<double(const std::vector<Switch>&)>& holdAt,
        const std::function<bool(const AtPause&, const std::vector<Switch>& plain)>& where)
    {
        const auto home = fixture->install()->getRobotCurrentJoints();
        for (int attempt = 0; attempt < 3; ++attempt) {
            sim.admin().setJointPositions(home);
            const auto once = run(script);
            EXPECT_EQ(once["state"], "finished") << once.dump() << "\n" << script;
            const auto plain = gasAndArc(device);
            const double hold = holdAt(plain);
            if (once["state"] != "finished" || hold < 0)
                return {};
            sim.admin().setJointPositions(home);
            bool held = false;
            const auto state = runPausedAt(script, hold, &held);
            EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
            const auto paused = gasAndArc(device);
            if (held && where(atPause(paused), plain))
                return paused;
        }
        ADD_FAILURE() << "the pause never landed where it was meant to";
        return {};
    }

    // When the gas of the last strike went on: the last gas on before the
    // last arc on; -1 without one.
    static double lastPreFlowStart(const std::vector<Switch>& switches)
    {
        double gasOn = -1;
        double found = -1;
        for (const Switch& s : switches) {
            if (s.gas && s.on)
                gasOn = s.t;
            else if (!s.gas && s.on)
                found = gasOn;
        }
        return found;
    }

    // How long the gas had flowed, without a break, when the arc was first
    // struck after the pause (the strike turns the gas off in its own
    // instant); 0 when it was off.
    static double gasBeforeTheStrike(const std::vector<Switch>& switches)
    {
        double since = -1;
        double flowed = 0;
        double off = -1;
        for (const Switch& s : switches) {
            if (!s.afterPause)
                continue;
            if (s.gas && s.on && since < 0) {
                since = s.t;
            } else if (s.gas && !s.on) {
                if (since >= 0)
                    flowed = s.t - since;
                since = -1;
                off = s.t;
            } else if (!s.gas && s.on) {
                if (since >= 0)
                    return s.t - since;
                return off >= s.t - 1e-9 ? flowed : 0.0;
            }
        }
        return 0.0;
    }
};

TEST_P(PauseInThePreFlow, ResumeGivesTheWholePreFlowBeforeTheStrike)
{
    const PausedPreFlowCase& c = GetParam();
    build(c.strike);
    if (HasFatalFailure())
        return;
    inEachForm(watchedArcForms(), [&](const FormCase& form) {
        const bool device = form.communication != 0;
        const std::string script = fixture->runScript();
        // Halfway through the pre-flow of the run's last strike (the only
        // one at a weld start).
        const auto switches = runPausedWhere(
            script, device,
            [&](const std::vector<Switch>& plain) {
                const double gasOn = lastPreFlowStart(plain);
                return gasOn < 0 ? -1 : gasOn + c.preFlow / 2;
            },
            [](const AtPause& at, const std::vector<Switch>& plain) {
                return at.strikes == strikes(plain) - 1 && at.gas && !at.arc;
            });
        ASSERT_FALSE(switches.empty()) << script;
        EXPECT_GE(gasBeforeTheStrike(switches), c.preFlow - 1e-6) << script;
        EXPECT_FALSE(switches.back().gas && switches.back().on) << "gas left on";
    });
}

// A pause outside any pre-flow gives no gas on resume: before the first
// strike (the strike gives its own pre-flow when it comes), and in the gas
// post-flow at the seam's end (the post-flow under way is no pre-flow).
TEST_F(PauseInThePreFlow, PauseOutsideAPreFlowGivesNoGasOnResume)
{
    inEachForm(watchedArcForms(), [&](const FormCase& form) {
        const bool device = form.communication != 0;
        const std::string script = fixture->runScript();
        for (const bool postFlow : {false, true}) {
            SCOPED_TRACE(postFlow ? "in the post-flow" : "before the first strike");
            const auto gasOns = [](const std::vector<Switch>& switches, bool afterPause) {
                std::vector<double> times;
                for (const Switch& s : switches)
                    if (s.gas && s.on && s.afterPause == afterPause)
                        times.push_back(s.t);
                return times;
            };
            const auto switches = runPausedWhere(
                script, device,
                [&](const std::vector<Switch>& plain) {
                    const auto times = gasOns(plain, false);
                    if (times.size() != 2u) // the pre-flow and the post-flow
                        return -1.0;
                    // The seam's post-flow is its row's 0.3 s.
                    return postFlow ? times.back() + 0.15 : times.front() / 2;
                },
                [&](const AtPause& at, const std::vector<Switch>&) {
                    return postFlow ? at.strikes == 1 && at.gas && !at.arc : at.strikes == 0 && !at.gas;
                });
            ASSERT_FALSE(switches.empty()) << script;
            EXPECT_EQ(gasOns(switches, true).size(), postFlow ? 0u : 2u) << "only the run's own";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Strikes, PauseInThePreFlow,
    ::testing::Values(PausedPreFlowCase{"WeldStart", PausedStrike::WeldStart, 0.5},
        PausedPreFlowCase{"BeadAfterParameters", PausedStrike::BeadAfterParameters, 1.0},
        PausedPreFlowCase{"SeamAfterSpot", PausedStrike::SeamAfterSpot, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop while paused ends the run with the welder off: nothing strikes.
TEST_F(PauseResumeRun, StopAfterAPauseStrikesNothing)
{
    const json once = pauseMidSeam(fixture->runScript());
    ASSERT_EQ(once["state"], "paused") << once.dump();
    const json state = end("stopScript", {"paused", "running"});
    EXPECT_EQ(state["state"], "stopped") << state.dump();
    bool paused = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        if (event.value("kind", std::string()) == "run" && event.value("text", std::string()) == "pause")
            paused = true;
        else if (paused) {
            EXPECT_FALSE(event.value("kind", std::string()) == "output" && mentions(event, "arc on")) << event.dump();
        }
    }
}
