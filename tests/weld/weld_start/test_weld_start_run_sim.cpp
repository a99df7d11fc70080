// A weld pattern with a weld start and one segment run on the simulated
// controller's script runtime: the welder sees the gas pre-flow, the
// set-points and the arc; an arc that never strikes is tried again
// on_arc_repeat_times times, then the program switches the arc off and
// aborts.

#include <velk_scope/stored_feature.h>

#include "weld_start_run_fixture.h"

using namespace weldstart_test;

TEST_F(WeldStartRun, SeamIsWeldedThroughTheDeviceService)
{
    ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
    ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;
    ASSERT_TRUE(deviceServiceReady(std::chrono::seconds(20))) << agent.output();
    fixture->install()->communicationTypeIndex = 1;
    const std::string script = fixture->runScript();
    const auto state = run(script);
    EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << script;

    std::string calls;
    bool established = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        const std::string kind = event.value("kind", std::string());
        if (kind == "device")
            calls += event.value("text", std::string()) + "\n";
        if (kind == "welder" && mentions(event, "arc established"))
            established = true;
    }
    const auto at = [&](const char* text) { return calls.find(text); };
    ASSERT_NE(at("setCurrent(180)"), std::string::npos) << calls;
    EXPECT_LT(at("setCurrent(180)"), at("setGasStatus(1)")) << calls;
    EXPECT_LT(at("setGasStatus(1)"), at("setGasStatus(2)")) << calls;
    EXPECT_LT(at("setGasStatus(2)"), at("setWeldingStatus(1)")) << "the pre-flow ends before the arc\n" << calls;
    EXPECT_NE(calls.find("setWeldingStatus(2)", at("setWeldingStatus(1)")), std::string::npos) << calls;
    EXPECT_TRUE(established) << "the welder behind weld_agent struck the arc";
    agent.stop();
}

// A weld-parameters node ahead of the pattern re-assigns the arc values; the
// program still runs to its end in both welder forms with the arc off.
TEST_F(WeldStartRun, SeamAfterWeldParametersRunsInBothForms)
{
    fixture->addBefore(
        fixture->patternTree, fixture->weldStartTree, serviceTypeName<WeldParametersProgramNodeService>());
    // The node's own values give the arc 0.1 s to strike with one try: a
    // welder that strikes quicker than that keeps the run going.
    sim.admin().call("setScriptWelder", nlohmann::json::array({nlohmann::json{{"strike_delay", 0.02}}}));
    const std::string ioScript = fixture->runScript();
    ASSERT_NE(ioScript.find("off_arc_wait_next_arc_time"), std::string::npos) << ioScript;
    auto state = run(ioScript);
    EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << ioScript;
    bool arcOn = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        if (event.value("kind", std::string()) != "output")
            continue;
        if (mentions(event, "arc on"))
            arcOn = true;
        else if (mentions(event, "arc off"))
            arcOn = false;
    }
    EXPECT_FALSE(arcOn) << "the arc is off at the end";

    ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
    ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;
    ASSERT_TRUE(deviceServiceReady(std::chrono::seconds(20))) << agent.output();
    fixture->install()->communicationTypeIndex = 1;
    const std::string deviceScript = fixture->runScript();
    EXPECT_EQ(deviceScript.find("arc_port"), std::string::npos) << "no port variable in device mode\n" << deviceScript;
    state = run(deviceScript);
    EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << deviceScript;
    std::string calls;
    for (const auto& event : sim.admin().call("getTimeline", {0}))
        if (event.value("kind", std::string()) == "device")
            calls += event.value("text", std::string()) + "\n";
    const auto lastOn = calls.rfind("setWeldingStatus(1)");
    ASSERT_NE(lastOn, std::string::npos) << calls;
    EXPECT_NE(calls.find("setWeldingStatus(2)", lastOn), std::string::npos) << "the arc is switched off\n" << calls;
    agent.stop();
}

TEST_F(WeldStartRun, SeamIsWeldedThroughTheIo)
{
    const std::string script = fixture->runScript();
    const auto state = run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;

    std::vector<std::string> welder;
    bool arcOn = false;
    bool weldedMove = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        const std::string kind = event.value("kind", std::string());
        if (kind == "output")
            welder.push_back(event.value("text", std::string()));
        if (kind == "output" && mentions(event, "arc on"))
            arcOn = true;
        else if (kind == "output" && mentions(event, "arc off"))
            arcOn = false;
        else if (kind == "move" && arcOn)
            weldedMove = true;
        else if (kind == "run" && mentions(event, "finished")) {
            EXPECT_FALSE(arcOn) << "the seam's own lines switch the arc off";
        }
    }
    std::string seen;
    for (const auto& text : welder)
        seen += text + "\n";
    const auto at = [&](const char* text) { return seen.find(text); };
    ASSERT_NE(at("gas on"), std::string::npos) << seen;
    EXPECT_LT(at("gas on"), at("gas off")) << seen;
    EXPECT_LT(at("gas off"), at("arc on")) << "the pre-flow ends before the arc\n" << seen;
    EXPECT_TRUE(weldedMove) << "the segment is welded with the arc on";
}

// The welder takes its strike delay before the arc shows; the detection
// thread gives it that time: one strike per seam, and no abort when no
// re-strike is allowed.
TEST_F(WeldStartRun, ArcThatStrikesInItsTimeIsStruckOnce)
{
    for (short retries : {short(0), short(2)}) {
        fixture->install()->repeatTimesParam = retries;
        const std::string script = fixture->runScript();
        const auto state = run(script);
        EXPECT_EQ(state["state"], "finished") << retries << " re-strikes allowed\n" << state.dump();
        int strikes = 0;
        int arcOffs = 0;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            if (event.value("kind", std::string()) != "output")
                continue;
            if (mentions(event, "arc on"))
                ++strikes;
            else if (mentions(event, "arc off"))
                ++arcOffs;
        }
        EXPECT_EQ(strikes, 1) << retries;
        EXPECT_EQ(arcOffs, 1) << "only the seam's own arc end\n" << retries;
    }
}

TEST_F(WeldStartRun, ArcThatNeverStrikesIsRetriedThenTheProgramAbortsSayingWhy)
{
    sim.admin().call("setScriptWelder", {{{"arc_fails", true}}});
    const std::string script = fixture->runScript();
    const auto state = run(script);
    EXPECT_EQ(state["state"], "aborted") << state.dump();
    EXPECT_EQ(abortMessage(), "the arc did not strike after 3 tries at Weldstart_0");

    int strikes = 0;
    bool arcOn = false;
    bool gasOn = false;
    bool movedWithArc = false;
    bool sawAbort = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        const std::string kind = event.value("kind", std::string());
        if (kind == "output" && mentions(event, "arc on")) {
            ++strikes;
            arcOn = true;
        } else if (kind == "output" && mentions(event, "arc off")) {
            arcOn = false;
        } else if (kind == "output" && mentions(event, "gas on")) {
            gasOn = true;
        } else if (kind == "output" && mentions(event, "gas off")) {
            gasOn = false;
        } else if (kind == "move" && arcOn) {
            movedWithArc = true;
        } else if (kind == "run" && (mentions(event, "abort") || mentions(event, "aborted"))) {
            sawAbort = true;
            EXPECT_FALSE(arcOn) << "the thread switched the arc off before aborting";
            EXPECT_FALSE(gasOn);
        }
    }
    EXPECT_TRUE(sawAbort);
    EXPECT_EQ(strikes, 1 + 2) << "the first strike and two more tries";
    EXPECT_FALSE(movedWithArc) << "the robot waits for the arc before the seam";
}

// The message names the seam as the person named it, whatever its name holds,
// and counts a single strike as one try; an arc that comes, goes out, comes
// again on a re-strike and goes out once more is said to have gone out.
TEST_F(WeldStartRun, TheAbortMessageNamesTheSeamAndWhatTheArcDid)
{
    const nlohmann::json never{{"arc_fails", true}};
    const nlohmann::json goesOut{{"arc_fails", false}, {"arc_lost_after", 0.3}};
    const struct
    {
        const char* name;
        nlohmann::json welder;
        short restrikes;
        const char* message;
    } cases[] = {
        {"Weldstart_0", never, 0, "the arc did not strike after 1 try at Weldstart_0"},
        {"Seam \"A\" \\ 1", never, 1, "the arc did not strike after 2 tries at Seam \"A\" \\ 1"},
        {"\xe7\x84\x8a\xe7\xbc\x9d_2", never, 1, "the arc did not strike after 2 tries at \xe7\x84\x8a\xe7\xbc\x9d_2"},
        {"Weldstart_0", goesOut, 1, "the arc went out at Weldstart_0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        sim.admin().call("setScriptWelder", nlohmann::json::array({c.welder}));
        fixture->install()->repeatTimesParam = c.restrikes;
        fixture->weldStart->weldstart_name = std::string(c.name);
        const auto state = run(fixture->runScript());
        EXPECT_EQ(state["state"], "aborted") << state.dump();
        EXPECT_EQ(abortMessage(), c.message);
    }
}

// A bead of a multi-layer pass whose arc does not strike is named, not the
// weld start whose seam the bead follows and whose thread watches it.
TEST_F(WeldStartRun, ABeadWhoseArcDoesNotStrikeNamesItsPass)
{
    // As "+ Multi weld" leaves the pattern: the seam's own segments weld
    // nothing, so the first strike is the first bead's.
    fixture->pattern->setCurrentChildrenIsSuppress(true);
    ASSERT_TRUE(addPass());
    sim.admin().call("setScriptWelder", {{{"arc_fails", true}}});
    fixture->install()->repeatTimesParam = 0;
    const auto state = run(fixture->runScript());
    EXPECT_EQ(state["state"], "aborted") << state.dump();
    EXPECT_EQ(abortMessage(), "the arc did not strike after 1 try at MultiWeld_0");
}

// Through weld_agent the detection thread reads the Modbus welder's
// arc-success input. The direct driver ("AOTAI", however the installation
// stores its machine type) has no such input, so nothing watches its arc and
// its seams run to their end; a Modbus welder's arc that never strikes is
// still caught. Which machine converts the set-points has no bearing on it:
// "Atsen 350" and "Ehave2" beside a calibrated machine of their name, the key
// at that machine (5) or at none (-1), are the same welders and are watched;
// a machine of the user's own and "OTC DM 350" report no arc.
TEST_F(WeldStartRun, ThroughTheDeviceServiceOnlyAWelderThatReportsItsArcIsWatched)
{
    struct Case
    {
        const char* name;
        short machine;
        const char* machineName;
        const char* calibrated; // the one calibrated machine stored; empty: none
        bool arcFails;
        bool watched;
        const char* end;
    };
    const std::vector<Case> cases{
        {"Atsen 350, the arc struck", 0, "", "", false, true, "finished"},
        {"Atsen 350, the arc never strikes", 0, "", "", true, true, "aborted"},
        {"Atsen 350 beside its calibration, the key at it", 5, "Atsen 350", "Atsen 350", true, true, "aborted"},
        {"Atsen 350 beside its calibration, the key at none", -1, "Atsen 350", "Atsen 350", true, true, "aborted"},
        {"Ehave2 beside its calibration, the key at it", 5, "Ehave2", "Ehave2", true, true, "aborted"},
        {"a machine of the user's own", 5, "Type_1", "Type_1", false, false, "finished"},
        {"OTC DM 350", 2, "OTC DM 350", "", false, false, "finished"},
        {"AOTAI as the screen stores it", 3, "AOTAI", "", false, false, "finished"},
        {"AOTAI stored beside the first machine type", 0, "AOTAI", "", false, false, "finished"},
    };
    ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
    ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;
    ASSERT_TRUE(deviceServiceReady(std::chrono::seconds(20))) << agent.output();
    httplib::Client service("127.0.0.1", 30303);
    const auto selectVendor = [&](const char* name) {
        const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "setVendorName"}, {"params", {name}}};
        const auto response = service.Post("/jsonrpc", request.dump(), "application/json");
        return response && nlohmann::json::parse(response->body, nullptr, false).value("result", -1) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto install = fixture->install();
        install->communicationTypeIndex = 1;
        for (auto* list : {&install->allWeldingMachineNames, &install->voltageTableData, &install->currentTableData,
                 &install->weldingMachineVoltageMatching, &install->weldingMachineCurrentMatching})
            *list = std::vector<std::string>{""};
        if (*c.calibrated) {
            ASSERT_TRUE(install->saveVoltageAndCurrentConversionFormula(
                c.calibrated, {0, 10}, {10, 40}, {0, 5, 10}, {20, 120, 300}));
            install->allWeldingMachineNames = std::vector<std::string>{c.calibrated};
        }
        install->weldingMachineType = c.machine;
        install->selectWeldingMachineName = std::string(c.machineName);
        ASSERT_TRUE(selectVendor(std::string(c.machineName) == "AOTAI" ? "AOTAI" : "ArtenPlus350"));
        sim.admin().call("setScriptWelder", {{{"arc_fails", c.arcFails}}});
        const std::string script = fixture->runScript();
        // The Modbus welder's checked proxy names the arc reading whether or
        // not a thread reads it: the thread is the watch.
        EXPECT_EQ(script.find("run(detection_arcing_thread)") != std::string::npos, c.watched) << script;
        const auto state = run(script);
        EXPECT_EQ(state["state"], c.end) << state.dump() << "\n" << script;
        if (c.arcFails) {
            EXPECT_EQ(abortMessage(), "the arc did not strike after 3 tries at Weldstart_0");
        }
        bool arcOn = false;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            if (event.value("kind", std::string()) != "device" || event.value("end_of_run", false))
                continue;
            if (mentions(event, "setWeldingStatus(1)"))
                arcOn = true;
            else if (mentions(event, "setWeldingStatus(2)"))
                arcOn = false;
        }
        EXPECT_FALSE(arcOn) << "the program itself ends the arc";
    }
    agent.stop();
}

TEST_F(WeldStartRun, ProgramOfTwoHundredFiftySeamsRunsToItsEnd)
{
    const auto install = fixture->install();
    const auto pose = install->getRobotCurrentPose();
    const auto joints = install->getRobotCurrentJoints();
    const auto offset = install->getRobotCurrentTcpOffset();
    auto seamEnd = pose;
    seamEnd[0] += 0.02;
    for (int seam = 1; seam < 250; ++seam) {
        auto pattern = fixture->add(fixture->rootTree, serviceTypeName<WeldPatternsProgramNodeService>());
        for (const auto& child : pattern->getChildren()) {
            auto start = WeldStartHost::contributionOf<WeldStartProgramNodeContribution>(child);
            if (!start)
                continue;
            start->setPose(pose, joints, offset);
            start->addLinear();
            WeldStartHost::contributionOf<LinearProgramNodeContribution>(child->getChildren().back())
                ->setPose(seamEnd, joints, offset);
        }
    }
    const std::string script = fixture->runScript();
    const auto state = run(script);
    EXPECT_EQ(state["state"], "finished") << state.dump();
    int established = 0;
    bool arcOn = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        const std::string kind = event.value("kind", std::string());
        if (kind == "welder" && mentions(event, "arc established"))
            ++established;
        else if (kind == "output" && mentions(event, "arc on"))
            arcOn = true;
        else if (kind == "output" && mentions(event, "arc off"))
            arcOn = false;
    }
    EXPECT_GE(established, 250) << "every seam is welded";
    EXPECT_FALSE(arcOn) << "the program ends with the arc off";
}

// The pattern suppresses the seam's own segments while a multi-layer pass
// follows: with nothing to weld the weld start strikes no arc and starts no
// thread (a thread left running would abort the program when a bead's arc
// goes off); only the beads are welded.
TEST_F(WeldStartRun, MultiLayerPassAfterSuppressedSegmentsRunsToItsEnd)
{
    auto linear
        = WeldStartHost::contributionOf<LinearProgramNodeContribution>(fixture->weldStartTree->getChildren().back());
    linear->isSuppress = true;
    ASSERT_TRUE(addPass());

    const std::string script = fixture->runScript();
    const auto state = run(script);
    EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    bool arcOn = false;
    int established = 0;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        const std::string kind = event.value("kind", std::string());
        if (kind == "welder" && mentions(event, "arc established"))
            ++established;
        else if (kind == "output" && mentions(event, "arc on"))
            arcOn = true;
        else if (kind == "output" && mentions(event, "arc off"))
            arcOn = false;
    }
    EXPECT_EQ(established, 2) << "both beads, and no strike where nothing is welded";
    EXPECT_FALSE(arcOn);
}

// Each bead ends its arc like a seam: the detection thread is gone before the
// post-flow, however long the arc-end time, with the seam's own segments
// welding or suppressed.
TEST_F(WeldStartRun, BeadsWithALongArcEndRunToTheirEnd)
{
    auto linear
        = WeldStartHost::contributionOf<LinearProgramNodeContribution>(fixture->weldStartTree->getChildren().back());
    ASSERT_TRUE(addPass());
    for (double endTime : {0.3, 0.6, 1.5}) {
        for (bool suppressed : {false, true}) {
            SCOPED_TRACE("arc end " + std::to_string(endTime) + (suppressed ? " s, segments suppressed" : " s"));
            auto row = arcRow(3, 180, 22, 100, 18, endTime);
            row.craft_speed = 10;
            fixture->setArcRows({row});
            linear->isSuppress = suppressed;
            const std::string script = fixture->runScript();
            const auto state = run(script);
            EXPECT_EQ(state["state"], "finished") << state.dump();
            int welded = 0;
            for (const auto& move : moves())
                welded += move.arc ? 1 : 0;
            EXPECT_GE(welded, 2) << "both beads welded";
            int strikes = 0;
            for (const auto& event : sim.admin().call("getTimeline", {0}))
                strikes += event.value("kind", std::string()) == "output" && mentions(event, "arc on") ? 1 : 0;
            // The weld start strikes only when its seam has something to weld.
            EXPECT_EQ(strikes, suppressed ? 2 : 3)
                << "the weld start (its segments welding) and the two beads; no thread strikes after a bead's end";
        }
    }
}

// Under a user feature the beads land where they were taught, as the weld
// start and its segment do.
TEST_F(WeldStartRun, BeadsUnderAUserFeatureLandWhereTaught)
{
    fixture->host.featureModel()->addFeature(
        std::make_shared<tesk::velk_scope::StoredFeature>("Plane_1", std::vector<double>{0.1, 0, 0, 0, 0, 0}));
    fixture->root->setFeatureSelection("Plane_1");
    const auto install = fixture->install();
    auto pose = install->getRobotCurrentPose();
    const auto joints = install->getRobotCurrentJoints();
    const auto offset = install->getRobotCurrentTcpOffset();
    fixture->weldStart->setPose(pose, joints, offset);
    auto linear
        = WeldStartHost::contributionOf<LinearProgramNodeContribution>(fixture->weldStartTree->getChildren().back());
    auto end = pose;
    end[0] += 0.02;
    linear->setPose(end, joints, offset);
    ASSERT_TRUE(addPass());

    const std::string script = fixture->runScript();
    const auto state = run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    // Weld start, segment, then per bead: its start, its end, the lift.
    const auto seen = moves();
    ASSERT_GE(seen.size(), 8u);
    const std::vector<std::vector<double>> taught{pose, end, {pose[0], pose[1] + 0.005, pose[2]},
        {end[0], end[1] + 0.005, end[2]}, {end[0], end[1] + 0.005, end[2] + 0.01}, {pose[0], pose[1] + 0.01, pose[2]},
        {end[0], end[1] + 0.01, end[2]}, {end[0], end[1] + 0.01, end[2] + 0.01}};
    for (std::size_t i = 0; i < taught.size(); ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(seen[seen.size() - taught.size() + i].target[c], taught[i][c], 1e-6)
                << "move " << i << " axis " << c;
    }
}

// A laser installation welds the beads with the laser, ramps included.
TEST_F(WeldStartRun, BeadsOfALaserInstallationAreWeldedWithTheLaser)
{
    fixture->install()->weldTypeIndex = 1;
    auto row = laserRow(3, 4, 2, 200, 200);
    row.craft_speed = 10;
    fixture->setLaserRows({row});
    auto pass = addPass();
    ASSERT_TRUE(pass);
    EXPECT_TRUE(pass->isDefined());
    const std::string script = fixture->runScript();
    const auto state = run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    const auto seen = moves();
    ASSERT_GE(seen.size(), 6u);
    // The bead's start move comes before the laser, its move along the seam
    // with it, the lift after it without.
    const std::size_t first = seen.size() - 6;
    for (std::size_t bead = 0; bead < 2; ++bead) {
        EXPECT_FALSE(seen[first + bead * 3].arc) << bead;
        EXPECT_TRUE(seen[first + bead * 3 + 1].arc) << bead;
        EXPECT_FALSE(seen[first + bead * 3 + 2].arc) << bead;
    }
}

// A weld start with its arc switched off and a pass with a row of its own:
// the beads strike with that row, pre-flow included, and end with its
// values.
TEST_F(WeldStartRun, BeadsStrikeWithTheirOwnRowWhenTheWeldStartDoesNot)
{
    auto rowOfPass = arcRow(4, 110, 20, 55, 18, 0.3);
    auto row = arcRow(3, 180, 22, 100, 18, 0.3);
    row.craft_speed = 10;
    fixture->setArcRows({row, rowOfPass});
    fixture->weldStart->chk_whethere_to_arc = false;
    auto pass = addPass();
    ASSERT_TRUE(pass);
    EXPECT_FALSE(pass->isDefined()) << "no row in force: the beads would strike with 0 A";
    pass->setEnableProcessParameters(true);
    pass->setParameterID(4);
    EXPECT_TRUE(pass->isDefined());

    const std::string script = fixture->runScript();
    const auto state = run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    std::vector<double> currentAtStrike;
    double current = 0;
    double gasOnAt = -1;
    std::vector<double> preFlows;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        if (event.value("kind", std::string()) != "output")
            continue;
        if (mentions(event, "current"))
            current = event.value("value", -1.0);
        else if (mentions(event, "gas on"))
            gasOnAt = event.value("t", -1.0);
        else if (mentions(event, "gas off") && gasOnAt >= 0 && currentAtStrike.size() < 2) {
            preFlows.push_back(event.value("t", -1.0) - gasOnAt);
            gasOnAt = -1;
        } else if (mentions(event, "arc on"))
            currentAtStrike.push_back(current);
    }
    ASSERT_EQ(currentAtStrike.size(), 2u) << "one strike per bead, none by the weld start";
    for (double value : currentAtStrike)
        EXPECT_NEAR(value, 2.0, 1e-9) << "110 A / 55";
    ASSERT_GE(preFlows.size(), 1u);
    EXPECT_NEAR(preFlows.front(), 0.5, 1e-6) << "the installation's pre-flow";
}

// The laser rises to its peak power in 0.1 s steps from the first step, at
// which it goes on; a rise time that is not a whole number of steps still ends at
// the peak, and no step exceeds it. Without a rise time it goes on at the
// peak.
TEST_F(WeldStartRun, LaserRiseEndsAtThePeakPower)
{
    fixture->install()->weldTypeIndex = 1;
    // Three steps for 0.25 s, the last at the peak, and the seam's fall to 0
    // at its end; the controller records changes only.
    const struct
    {
        int rampMs;
        std::vector<double> power;
    } cases[] = {{250, {4.0 / 3, 8.0 / 3, 4.0, 0.0}}, {0, {4.0, 0.0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rampMs) + " ms");
        auto row = laserRow(3, 4, 2, c.rampMs, 0);
        row.craft_speed = 10;
        fixture->setLaserRows({row});
        const std::string script = fixture->runScript();
        const auto state = run(script);
        ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
        // The power commanded from the laser's going on: the one on the
        // output as it goes on, then each change.
        std::vector<double> power;
        double given = 0;
        bool on = false;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            if (event.value("kind", std::string()) != "output")
                continue;
            const std::string role = event.value("role", std::string());
            if (role == "peak power")
                given = event.value("value", -1.0);
            if (!on && role == "laser" && event.value("value", false)) {
                on = true;
                power.push_back(given);
            } else if (on && role == "peak power") {
                power.push_back(given);
            }
        }
        ASSERT_EQ(power.size(), c.power.size()) << sim.admin().call("getTimeline", {0}).dump();
        for (std::size_t i = 0; i < c.power.size(); ++i) {
            EXPECT_NEAR(power[i], c.power[i], 1e-9) << i;
            EXPECT_LE(power[i], 4.0) << i;
        }
    }
}

// A weld start without a process row ("No") moves its seam at its own speed
// and strikes nothing; the speed fraction its approach made critical is
// released where the seam ends, as after every arc group, and not left on
// for the travel that follows.
TEST_F(WeldStartRun, WithoutAProcessRowTheSeamReleasesTheSpeedFraction)
{
    fixture->weldStart->parameterID = -1;
    const std::string script = fixture->runScript();
    const auto state = run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    std::vector<std::string> critical;
    bool arcOn = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        if (mentions(event, "speed fraction critical"))
            critical.push_back(event.value("text", std::string()));
        arcOn = arcOn || (event.value("kind", std::string()) == "output" && mentions(event, "arc on"));
    }
    EXPECT_EQ(critical, (std::vector<std::string>{"speed fraction critical on", "speed fraction critical off"}));
    EXPECT_FALSE(arcOn) << "no row, no arc";
}

// A weld start placed directly under the weld program root stands in no
// pattern: it writes no approach and strikes nothing; its segment is still
// written and moves, with the arc off.
TEST_F(WeldStartRun, AWeldStartOutsideAPatternWritesNoApproachAndNoArc)
{
    fixture->rootTree->removeChild(fixture->patternTree);
    const auto startTree = fixture->add(fixture->rootTree, serviceTypeName<WeldStartProgramNodeService>());
    auto start = WeldStartHost::contributionOf<WeldStartProgramNodeContribution>(startTree);
    ASSERT_TRUE(start);
    const auto install = fixture->install();
    auto pose = install->getRobotCurrentPose();
    const auto joints = install->getRobotCurrentJoints();
    start->setPose(pose, joints, {});
    start->addLinear();
    auto linear = WeldStartHost::contributionOf<LinearProgramNodeContribution>(startTree->getChildren().back());
    ASSERT_TRUE(linear);
    pose[0] += 0.02;
    linear->setPose(pose, joints, {});
    ASSERT_GE(start->parameterID, 0) << "the installation's default row";

    const std::string script = fixture->runScript();
    const std::string variable = start->pointVariableStem() + "_p";
    EXPECT_EQ(script.find(variable), std::string::npos) << "no approach\n" << script;
    EXPECT_EQ(script.find("speedFractionCritical(true)"), std::string::npos) << script;
    const auto state = run(script);
    ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
    int strikes = 0;
    for (const auto& event : sim.admin().call("getTimeline", {0}))
        strikes += event.value("kind", std::string()) == "output" && mentions(event, "arc on") ? 1 : 0;
    EXPECT_EQ(strikes, 0);
    const auto seen = moves();
    ASSERT_FALSE(seen.empty()) << "the segment moves";
    EXPECT_NEAR(seen.back().target[0], pose[0], 1e-6);
    EXPECT_FALSE(seen.back().arc);
}
