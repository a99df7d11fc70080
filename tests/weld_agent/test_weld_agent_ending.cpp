// What an end of weld_agent leaves on the welder. An orderly end (SIGTERM,
// SIGINT, SIGHUP) switches arc and gas off before anything else goes,
// through the controller's signals or the direct driver, and a slow or lost
// controller does not hold it up. A killed weld_agent can do nothing: a
// direct-driver welder then hears no heartbeat and ends its arc by itself.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <powersource/welding_machine.h>
#include <signal.h>

#include "agent_with_controller.h"
#include "device/device_operation_model.h"

using namespace agent_test;

namespace {

constexpr int kArcCoil = 0;
constexpr int kGasCoil = 8;
constexpr int kWireCoil = 9;
constexpr int kRetractCoil = 10;
// From the signal to the exit, whatever the controller does: the plug-in
// kills weld_agent 12 s after the signal, and a kill that races the end
// leaves nobody to hand the switch-off over.
constexpr auto kEndBound = std::chrono::seconds(10);

class Ending : public AgentBesideTwoControllers
{
protected:
    void TearDown() override
    {
        // Each case ends weld_agent its own way; the fixture's check wants
        // one running.
        if (agent && !agent->running()) {
            std::string why;
            EXPECT_TRUE(agent->start(&why)) << why;
        }
        AgentBesideTwoControllers::TearDown();
    }

    bool coil(int address) { return welder()["coils"].value(std::to_string(address), false); }

    // Arc and gas on, as a script does in the middle of a seam.
    void strikeTheArc(bool directDriver)
    {
        // The signals outlive a weld_agent on the controller: its successor
        // must have logged in, too.
        ASSERT_TRUE(waitForSignals(14));
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
        if (directDriver) {
            ASSERT_EQ(result("setVendorName", {"AOTAI"}), 0);
        }
        ASSERT_EQ(result("setGasStatus", {1}), 0);
        ASSERT_EQ(result("setWeldingStatus", {1}), 0);
        if (directDriver) {
            const auto welder = WeldingMachine::stateFromTrace(trace.path);
            ASSERT_TRUE(welder.welding && welder.gas);
        } else {
            ASSERT_TRUE(coil(kArcCoil) && coil(kGasCoil));
        }
    }

    // The ended weld_agent said it switched the welder off, and did.
    void expectSwitchedOff(bool directDriver)
    {
        EXPECT_EQ(countInLog("Welder switched off before ending: arc off, gas off"), 1u) << agent->output();
        if (directDriver) {
            // As the driver left it, before the missing heartbeat could
            // have done anything.
            const auto welder = WeldingMachine::stateFromTrace(trace.path, trace.lastStamp());
            EXPECT_FALSE(welder.welding) << "the arc was left on";
            EXPECT_FALSE(welder.gas) << "the gas was left on";
        } else {
            EXPECT_FALSE(coil(kArcCoil)) << "the arc was left on";
            EXPECT_FALSE(coil(kGasCoil)) << "the gas was left on";
        }
    }

    // Sends the signal; true when weld_agent ended by itself within `limit`.
    bool endWith(int signal, std::chrono::milliseconds limit = kEndBound)
    {
        EXPECT_EQ(0, ::kill(agent->pid(), signal));
        return waitUntil([&] { return !agent->running(); }, limit);
    }

    void restartAgent()
    {
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
    }
};

TEST_F(Ending, AnOrderlyEndSwitchesArcAndGasOffFirst)
{
    for (const bool directDriver : {false, true}) {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(
                std::string(directDriver ? "direct driver" : "Modbus welder") + ", signal " + std::to_string(signal));
            strikeTheArc(directDriver);
            ASSERT_TRUE(endWith(signal)) << agent->output();
            EXPECT_EQ(agent->exitStatus(), 0) << agent->output();
            expectSwitchedOff(directDriver);
            // It still logs out after switching off.
            EXPECT_EQ(sim.admin().state()["sessions"]["active"], 0);
            restartAgent();
        }
    }
}

// A machine weld_agent does not know leaves it driving no welder; the welder
// it drove is switched off then, and the end still reaches it. Before, arc
// and gas stayed on through both, the end logging "arc 1, gas 1".
TEST_F(Ending, AfterAMachineWeldAgentDoesNotKnowTheEndReachesTheWelderDrivenLast)
{
    strikeTheArc(false);
    EXPECT_EQ(result("setVendorName", {"OTC DM 350"}), -1);
    EXPECT_FALSE(coil(kArcCoil) || coil(kGasCoil)) << "the selection left the welder on";
    ASSERT_TRUE(endWith(SIGTERM)) << agent->output();
    expectSwitchedOff(false);
    EXPECT_EQ(sim.admin().state()["sessions"]["active"], 0);
}

// The controller answers late or not at all: the end comes all the same,
// having tried the switch-off within its time, and says whether it worked.
// A controller that is there takes the switch-off's writes, in order after
// the request under way, and weld_agent's logout, even when it answers too
// late for the end to wait for them. Before, beside a controller answering
// in 3 s the gas write was never sent: the gas stayed on.
TEST_F(Ending, ASlowOrLostControllerDoesNotHoldTheEndUp)
{
    struct Case
    {
        const char* name;
        int responseDelayMs; // -1: the controller is killed
    };
    const Case cases[] = {
        {"controller answering in 0.3 s", 300},
        {"controller answering in 3 s", 3000},
        {"controller gone", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strikeTheArc(false);
        if (c.responseDelayMs >= 0)
            sim.admin().setResponseDelay(c.responseDelayMs);
        else
            sim.kill();
        const auto signalled = std::chrono::steady_clock::now();
        // Not a speed goal: a hang would never end.
        ASSERT_TRUE(endWith(SIGTERM)) << agent->output();
        EXPECT_EQ(agent->exitStatus(), 0) << agent->output();
        if (c.responseDelayMs == 300) {
            EXPECT_EQ(countInLog("Welder switched off before ending: arc off, gas off"), 1u) << agent->output();
        }
        if (c.responseDelayMs >= 0) {
            // What the controller took before the end, or after it.
            EXPECT_TRUE(waitUntil([&] { return !coil(kArcCoil) && !coil(kGasCoil); },
                std::chrono::milliseconds(3 * c.responseDelayMs + 5000)))
                << "the arc or the gas was left on\n"
                << agent->output();
            // One write each, the arc first: it matters most.
            const json modbus = sim.admin().modbus();
            const auto arcOff = firstWrite(coilWrites(modbus, kWelderKey, kArcCoil), false, signalled);
            const auto gasOff = firstWrite(coilWrites(modbus, kWelderKey, kGasCoil), false, signalled);
            ASSERT_TRUE(arcOff && gasOff);
            EXPECT_LE(*arcOff, *gasOff) << "the gas went off before the arc";
            EXPECT_TRUE(waitUntil([&] { return sim.admin().state()["sessions"]["active"] == 0; },
                std::chrono::milliseconds(c.responseDelayMs + 5000)))
                << "weld_agent's session stays open";
            sim.admin().setResponseDelay(0);
        } else {
            EXPECT_EQ(countInLog("The welder could not be switched off before ending: arc -1, gas -1"), 1u)
                << agent->output();
            std::string why;
            ASSERT_TRUE(sim.start(&why)) << why;
        }
        restartAgent();
    }
}

// Beside a controller answering in 1.2 s a request, an end that comes at any
// moment of a new login and of the loop's pass after it switches arc and
// gas off first, then logs out, the login in flight included, within the
// end's budget. Before, the switch-off waited 1.6 s at most behind the login
// (3.6 s there) and gave up, leaving arc and gas on.
TEST_F(Ending, BesideASlowControllerAnEndDuringALoginSwitchesOffAndLogsOut)
{
    const auto sessions = [&] { return sim.admin().state()["sessions"]["active"]; };
    for (const int afterMs : {300, 1800, 3000, 4500}) {
        SCOPED_TRACE("the end " + std::to_string(afterMs) + " ms after the new controller address");
        strikeTheArc(false);
        sim.admin().setResponseDelay(1200);
        // The same controller at its other port: weld_agent switches the
        // welder off there and logs out (which beside this controller takes
        // longer than a client's own wait) and, in its loop's next pass, in
        // again.
        ASSERT_EQ(result("setHost", {"127.0.0.1", 30000}, std::chrono::seconds(20)), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        ASSERT_TRUE(endWith(SIGTERM)) << agent->output();
        EXPECT_EQ(agent->exitStatus(), 0) << agent->output();
        expectSwitchedOff(false);
        EXPECT_TRUE(waitUntil([&] { return sessions() == 0; })) << "a session stays open\n" << agent->output();
        sim.admin().setResponseDelay(0);
        restartAgent();
    }
}

// The offs of the whole welder as the controller took them, arc first:
// each output's first write off at or after `from`.
struct OffsTaken
{
    std::optional<std::chrono::steady_clock::time_point> arc, gas, wire, retract;
};

OffsTaken offsTaken(const json& modbus, std::chrono::steady_clock::time_point from)
{
    const auto off = [&](int coil) { return firstWrite(coilWrites(modbus, kWelderKey, coil), false, from); };
    return {off(kArcCoil), off(kGasCoil), off(kWireCoil), off(kRetractCoil)};
}

// A weld_agent killed mid-seam leaves arc and gas on; the one that comes
// next gets SIGTERM while it logs into a controller answering in 2 s (the
// connection's handshake under way, then the login itself). Its end logs
// in, and hands the controller arc, gas, wire and retract off and its
// logout together: each is taken 2 s after the one before, after the end
// too, arc first, and its session goes with the logout (the killed one's
// stays). Before, the end spent its time on the login and the robot's name:
// the arc went off 9.6 s after the signal and the gas stayed on, or,
// during the login itself, nothing was written, and two sessions stayed.
TEST_F(Ending, BesideAControllerAnswering2sAnEndDuringTheLoginSwitchesTheWholeWelderOff)
{
    constexpr int kDelayMs = 2000;
    const auto sessions = [&] { return sim.admin().state()["sessions"]["active"].get<int>(); };
    // From weld_agent's start: its loop connects a second later.
    for (const int afterStartMs : {2500, 3500}) {
        SCOPED_TRACE("SIGTERM " + std::to_string(afterStartMs) + " ms after weld_agent started");
        strikeTheArc(false);
        agent->kill();
        const int leftByTheKill = sessions();
        sim.admin().setResponseDelay(kDelayMs);
        restartAgent();
        std::this_thread::sleep_for(std::chrono::milliseconds(afterStartMs));
        const auto signalled = std::chrono::steady_clock::now();
        ASSERT_TRUE(endWith(SIGTERM)) << agent->output();
        EXPECT_EQ(agent->exitStatus(), 0) << agent->output();
        // The last of them, the logout, comes some 12 s after the signal.
        EXPECT_TRUE(waitUntil([&] { return sessions() == leftByTheKill; }, std::chrono::seconds(20)))
            << "weld_agent's session stays open\n"
            << agent->output();
        const OffsTaken offs = offsTaken(sim.admin().modbus(), signalled);
        ASSERT_TRUE(offs.arc && offs.gas && offs.wire && offs.retract) << agent->output();
        // The request under way, the login, then one answer time each.
        EXPECT_LE(millisecondsBetween(signalled, *offs.arc), 4 * kDelayMs) << agent->output();
        EXPECT_LE(*offs.arc, *offs.gas);
        EXPECT_LE(*offs.gas, *offs.wire);
        EXPECT_LE(*offs.wire, *offs.retract);
        EXPECT_FALSE(coil(kArcCoil) || coil(kGasCoil) || coil(kWireCoil) || coil(kRetractCoil));
        sim.admin().setResponseDelay(0);
        restartAgent();
    }
}

// A controller that stands still (SIGSTOP) when weld_agent ends: the end
// cannot see an answer, and ends after its bound saying so; the controller
// takes arc, gas, wire and retract off and weld_agent's logout once it goes
// on, arc first. Before, only the arc's off had gone out when the end gave
// up waiting for its answer: the gas stayed on for good, and the session
// too.
TEST_F(Ending, AControllerStandingStillTakesEveryOffAndTheLogoutWhenItGoesOn)
{
    strikeTheArc(false);
    ASSERT_EQ(result("setInchingWireFeed", {1}), 6);
    const auto signalled = std::chrono::steady_clock::now();
    {
        StoppedController stopped(sim.pid());
        ASSERT_TRUE(endWith(SIGTERM)) << agent->output();
        EXPECT_EQ(agent->exitStatus(), 0) << agent->output();
        EXPECT_EQ(countInLog("The welder could not be switched off before ending: arc -1, gas -1"), 1u)
            << agent->output();
    }
    EXPECT_TRUE(waitUntil([&] { return sim.admin().state()["sessions"]["active"] == 0; }, std::chrono::seconds(10)))
        << "weld_agent's session stays open";
    const OffsTaken offs = offsTaken(sim.admin().modbus(), signalled);
    ASSERT_TRUE(offs.arc && offs.gas && offs.wire && offs.retract);
    EXPECT_LE(*offs.arc, *offs.gas);
    EXPECT_FALSE(coil(kArcCoil) || coil(kGasCoil) || coil(kWireCoil) || coil(kRetractCoil));
}

// Beside a controller that stands still weld_agent ends within its bound,
// however many switch-offs wait then (the end's switch-off covers them),
// and once the controller goes on it switches the whole welder off and ends
// the session the end ran in, also when it stood still before weld_agent's
// first login (a weld_agent killed before left the welder on): the end hands
// its login over with the offs. Before: beside 16 switch-offs waiting it
// lived until the controller went on; before the first login it logged "The
// end could not log in to switch the welder off: -3" and the welder stayed
// on.
TEST_F(Ending, BesideAStoppedControllerTheEndKeepsItsBoundAndTheWelderGoesOffOnceItGoesOn)
{
    struct Case
    {
        const char* what;
        bool beforeTheFirstLogin;
        int switchOffsWaiting;
    };
    const Case cases[] = {
        {"stopped before weld_agent's first login, a killed one having left the welder on", true, 0},
        // More than the front's workers for switch-offs.
        {"stopped with 16 arc-offs waiting", false, 16},
    };
    const auto sessions = [&] { return sim.admin().state()["sessions"]["active"].get<int>(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strikeTheArc(false);
        ASSERT_EQ(result("setInchingWireFeed", {1}), 6);
        ASSERT_EQ(result("setReverseWireFeed", {1}), 0);
        // What stays once the end's session has gone.
        int sessionsLeft = sessions() - 1;
        std::optional<StoppedController> stopped;
        std::vector<std::thread> switchOffs;
        if (c.beforeTheFirstLogin) {
            agent->kill();
            sessionsLeft = sessions();
            stopped.emplace(sim.pid());
            restartAgent();
            // Its loop has begun to connect.
            std::this_thread::sleep_for(std::chrono::seconds(2));
        } else {
            stopped.emplace(sim.pid());
            for (int i = 0; i < c.switchOffsWaiting; ++i) {
                switchOffs.emplace_back([&] {
                    try {
                        result("setWeldingStatus", {2}, std::chrono::seconds(60));
                    } catch (const std::exception&) {
                        // weld_agent has gone: its port refuses.
                    }
                });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        if (endWith(SIGTERM)) {
            EXPECT_EQ(agent->exitStatus(), 0) << agent->output();
        } else {
            ADD_FAILURE() << "weld_agent did not end within " << kEndBound.count() << " s\n" << agent->output();
            agent->kill();
        }
        for (auto& thread : switchOffs)
            thread.join();
        // Nothing is written while it stands still.
        const auto beforeItGoesOn = std::chrono::steady_clock::now();
        stopped.reset();
        const auto offAndLoggedOut = [&] {
            return !coil(kArcCoil) && !coil(kGasCoil) && !coil(kWireCoil) && !coil(kRetractCoil)
                && sessions() == sessionsLeft;
        };
        EXPECT_TRUE(waitUntil(offAndLoggedOut, std::chrono::seconds(15)))
            << welder().dump() << "\n"
            << sim.admin().state()["sessions"].dump() << "\n"
            << agent->output();
        const OffsTaken offs = offsTaken(sim.admin().modbus(), beforeItGoesOn);
        if (offs.arc && offs.gas && offs.wire && offs.retract) {
            EXPECT_LE(*offs.arc, *offs.gas);
            EXPECT_LE(*offs.gas, *offs.wire);
            EXPECT_LE(*offs.wire, *offs.retract);
        } else {
            ADD_FAILURE() << "not every output went off once the controller went on\n" << agent->output();
        }
        restartAgent();
    }
}

// Beside a slow controller, requests under way (a script striking the arc
// over and over, say) neither hold the switch-off up past the grace the
// plug-in gives before it kills the service, nor switch the welder on again
// after it.
TEST_F(Ending, RequestsUnderWayBesideASlowControllerNeitherDelayNorUndoTheSwitchOff)
{
    for (const bool directDriver : {false, true}) {
        SCOPED_TRACE(directDriver ? "direct driver" : "Modbus welder");
        strikeTheArc(directDriver);
        sim.admin().setResponseDelay(300);
        std::atomic<bool> done{false};
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < 6; ++i) {
            clients.emplace_back([&] {
                while (!done) {
                    try {
                        result("setWeldingStatus", {1});
                        ++answered;
                    } catch (const std::exception&) {
                        // weld_agent has gone: its port refuses.
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            });
        }
        EXPECT_TRUE(waitUntil([&] { return answered >= 6; }, std::chrono::seconds(20)));
        // As the plug-in ends it: SIGTERM, and SIGKILL when it still runs
        // after the grace, which covers the end's budget.
        const bool endedInTime = endWith(SIGTERM);
        if (!endedInTime)
            agent->kill();
        done = true;
        for (auto& client : clients)
            client.join();
        sim.admin().setResponseDelay(0);
        expectSwitchedOff(directDriver);
        restartAgent();
    }
}

// What stands between the signal and the end, beside this controller (A)
// and the other one (B).
enum class BeforeTheEnd {
    Nothing,
    AStopped,
    // setHost B answered -1 after its 10 s, A still owing the switch-off
    // handed to it, and setHost A back answered 0: the switch-off worker's
    // request there is under way as the end begins.
    ReturnToASlowedTo12s,
    ReturnToAStopped,
    // setHost B answered -1, A stopped: the end comes at B, A's switch-off
    // handed over and not answered.
    OffsOwedAtAStoppedALeft,
};

struct EndCase
{
    const char* name;
    BeforeTheEnd before;
    // The controller driven at the end answers at once.
    bool answered;
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndWithinTheBound : public Ending, public ::testing::WithParamInterface<EndCase>
{ };

// weld_agent ends within 10 s of SIGTERM whatever holds it up, so the
// plug-in's kill 12 s after the signal never races its end, and the
// welder's offs reach the coils: at once beside a controller that answers,
// else once the controller, slowed or stopped, gets to the switch-off
// handed to it; a controller left before the end takes its own likewise.
// Before, the end after a return to a controller answering in 12 s, or
// stopped, took 10.02 s, and the end beside a stopped controller 10.0 s:
// the switch-off, the logout and the controllers left counted their times
// from their own starts, the logout 2 s after the switch-off's 8 s.
TEST_P(EndWithinTheBound, TheOffsReachTheWelderOrAreHandedOver)
{
    const EndCase& c = GetParam();
    strikeTheArc(false);
    ASSERT_EQ(result("setInchingWireFeed", {1}), 6);
    std::unique_ptr<StoppedController> stopped;
    if (c.before != BeforeTheEnd::Nothing)
        stopped = holdUp(c.before != BeforeTheEnd::ReturnToASlowedTo12s);
    if (c.before != BeforeTheEnd::Nothing && c.before != BeforeTheEnd::AStopped) {
        EXPECT_EQ(result("setHost", {"127.0.0.1", kOtherControllerPort}, std::chrono::seconds(30)), -1);
        if (c.before == BeforeTheEnd::OffsOwedAtAStoppedALeft) {
            ASSERT_TRUE(waitUntil(
                [&] { return otherController.admin().modbus()["signals"].size() == 14; }, std::chrono::seconds(30)));
        } else {
            EXPECT_EQ(result("setHost", {"127.0.0.1", 30004}, std::chrono::seconds(30)), 0);
        }
    }
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(0, ::kill(agent->pid(), SIGTERM));
    // Waited for past the bound, to tell a late end from a hang.
    ASSERT_TRUE(waitUntil([&] { return !agent->running(); }, std::chrono::seconds(30))) << agent->output();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, kEndBound) << agent->output();
    EXPECT_EQ(agent->exitStatus(), 0) << agent->output();
    const char* const said = c.answered
        ? "Welder switched off before ending: arc off, gas off, wire off, retract off"
        : "The welder could not be switched off before ending: arc -1, gas -1, wire -1, retract -1";
    EXPECT_EQ(countInLog(said), 1u) << agent->output();
    stopped.reset();
    sim.admin().setResponseDelay(0);
    const auto sessions = [](controller_sim_testing::ControllerSimProcess& controller) {
        return controller.admin().state()["sessions"]["active"].get<int>();
    };
    const auto offAndLoggedOut = [&] {
        return !coil(kArcCoil) && !coil(kGasCoil) && !coil(kWireCoil) && sessions(sim) == 0
            && sessions(otherController) == 0;
    };
    EXPECT_TRUE(waitUntil(offAndLoggedOut, std::chrono::seconds(60)))
        << welder().dump() << "\n"
        << sim.admin().state()["sessions"].dump() << "\n"
        << otherController.admin().state()["sessions"].dump() << "\n"
        << agent->output();
    const OffsTaken offs = offsTaken(sim.admin().modbus(), signalled);
    if (offs.arc && offs.gas && offs.wire) {
        EXPECT_LE(*offs.arc, *offs.gas) << "the gas went off before the arc";
        EXPECT_LE(*offs.gas, *offs.wire);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndWithinTheBound,
    ::testing::Values(EndCase{"Plain", BeforeTheEnd::Nothing, true},
        EndCase{"BesideAStoppedController", BeforeTheEnd::AStopped, false},
        EndCase{"AfterAReturnToAControllerAnswering12s", BeforeTheEnd::ReturnToASlowedTo12s, false},
        EndCase{"AfterAReturnToAStoppedController", BeforeTheEnd::ReturnToAStopped, false},
        EndCase{"AtAnotherControllerWithOffsOwedAtAStoppedOneLeft", BeforeTheEnd::OffsOwedAtAStoppedALeft, true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// SIGKILL leaves the welder as it was: for a direct-driver welder only its
// own robot interface is left, which ends arc and gas once the heartbeat has
// been silent for more than a second. The trace tells it after the fact.
TEST_F(Ending, AKilledAgentLeavesTheDirectDriverWelderToItsHeartbeatWatch)
{
    strikeTheArc(true);
    // The welder watches the heartbeat from the driver's selection on, also
    // when the kill comes before the heartbeat thread's first beat.
    ASSERT_FALSE(trace.stamps("robotIsReady(true)").empty());
    agent->kill();
    const long long killedAt = trace.lastStamp();
    const auto atTheKill = WeldingMachine::stateFromTrace(trace.path, killedAt);
    EXPECT_TRUE(atTheKill.welding) << "nothing switches off on a kill";
    const auto beats = trace.stamps("robotIsReady(true)");
    ASSERT_FALSE(beats.empty());
    const auto later
        = WeldingMachine::stateFromTrace(trace.path, beats.back() + WeldingMachine::kRobotReadyTimeoutMs + 1);
    EXPECT_FALSE(later.welding) << "the welder kept its arc without a heartbeat";
    EXPECT_FALSE(later.gas);
    EXPECT_EQ(countInLog("Welder switched off before ending"), 0u);
}

} // namespace
