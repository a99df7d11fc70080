// The SDK client against the simulated controller as a real process.

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "support/stopped_process.h"
#include "support/wait_support.h"
#include "velk_sdk/velk_sdk.h"

using namespace tesk::common_interface;
using controller_sim_testing::ControllerSimProcess;
using tesk::velk_sdk::RobotProxy;
using tesk::velk_sdk::RpcClient;
using Values = std::vector<double>;

namespace {

// Ports of our own, so that other suites on the usual controller ports can
// run beside these.
constexpr int kPort = 31000;
// Serves the same controller as kPort; what is written through one port can be read through the
// other.
constexpr int kSecondPort = 31004;
constexpr int kAdminPort = 31100;
constexpr const char* kUser = "velk";
// The simulator learns the user and password from its environment in simOptions(), so a login that
// succeeds with them shows that these settings were used.
constexpr const char* kPassword = "not-the-default";

ControllerSimProcess::Options simOptions()
{
    ControllerSimProcess::Options o;
    o.sdkPorts = {kPort, kSecondPort};
    o.textPort = 31099;
    o.adminPort = kAdminPort;
    o.env = {{"WELD_CONTROLLER_USER", kUser}, {"WELD_CONTROLLER_PASSWORD", kPassword}};
    return o;
}

// Turns a call that reports failure by throwing into a result code, so that it can be compared
// like the calls that return one. The value a lambda returns is dropped: wrapping a call that
// returns its error code would read as Success, so use this for throwing calls only. Exceptions
// other than VelkException pass through and fail the test.
int codeOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const VelkException& e) {
        return e.code();
    }
    return Success;
}

using test_support::waitUntil;

// Gives each test a simulator process of its own, started in SetUp(), so sessions, signals and
// counters start afresh. Within one test they add up, which matters to the tests that loop over
// cases.
class VelkSdkAgainstSim : public ::testing::Test
{
protected:
    VelkSdkAgainstSim()
        : sim(simOptions())
    { }

    void SetUp() override
    {
        std::string why;
        // A fatal failure in SetUp() keeps GoogleTest from running the test body, so no test goes
        // on without its simulator.
        ASSERT_TRUE(sim.start(&why)) << why;
    }

    // Logs in before selecting, as the robot names are refused without a login. It uses EXPECT
    // because ASSERT needs a function returning void; after a failure the test therefore goes on
    // with a proxy that is not ready.
    std::shared_ptr<RobotProxy> loggedInProxy(int port = kPort)
    {
        auto proxy = std::make_shared<RobotProxy>();
        EXPECT_EQ(Success, proxy->connect("127.0.0.1", port));
        EXPECT_EQ(Success, proxy->login(kUser, kPassword));
        EXPECT_EQ(Success, proxy->selectRobot(0));
        return proxy;
    }

    // A member of the fixture, so it outlives the clients and proxies that are local to a test
    // body.
    ControllerSimProcess sim;
};

// ------------------------------------------------------------- connection

TEST_F(VelkSdkAgainstSim, ConnectAnswersTheResultCodes)
{
    struct Case
    {
        const char* name;
        std::string ip;
        int port;
        int expected;
    };
    for (const Case& c :
        {Case{"listening", "127.0.0.1", kPort, Success}, Case{"second_port", "localhost", kSecondPort, Success},
            Case{"nothing_listening", "127.0.0.1", 31050, ConnectionDenied},
            // Refused before any packet leaves the machine.
            Case{"not_loopback", "192.168.1.2", kPort, ConnectionDenied},
            Case{"bad_port", "127.0.0.1", 0, ConnectionDenied}}) {
        // A new client for each case, so that hasConnected() speaks of this attempt and not of an
        // earlier one.
        RpcClient client;
        EXPECT_EQ(c.expected, client.connect(c.ip, c.port)) << c.name;
        EXPECT_EQ(c.expected == Success, client.hasConnected()) << c.name;
    }
}

TEST_F(VelkSdkAgainstSim, ConnectRefusesAnotherMajorVersion)
{
    RpcClient client;
    sim.admin().call("setServerVersion", {"3.0"});
    EXPECT_EQ(VersionMismatch, client.connect("127.0.0.1", kPort));
    EXPECT_FALSE(client.hasConnected());
    // Only the major number has to match: 2.9 is accepted where 3.0 was not, and the refused
    // client can be used for the new attempt.
    sim.admin().call("setServerVersion", {"2.9"});
    EXPECT_EQ(Success, client.connect("127.0.0.1", kPort));
}

TEST_F(VelkSdkAgainstSim, LoginIsCheckedAgainstTheSettings)
{
    struct Case
    {
        const char* user;
        const char* password;
        int expected;
    };
    for (const Case& c :
        {Case{kUser, kPassword, Success}, Case{kUser, "907185", LoginFailed}, Case{kUser, "", LoginFailed},
            Case{"admin", kPassword, LoginFailed}, Case{kUser, "not-the-defaulT", LoginFailed}}) {
        RpcClient client;
        ASSERT_EQ(Success, client.connect("127.0.0.1", kPort));
        EXPECT_EQ(c.expected, client.login(c.user, c.password)) << c.user << " / " << c.password;
        EXPECT_EQ(c.expected == Success, client.hasLogined());
    }
    // Of the five cases above one is right and four are wrong, and the counters cover the whole
    // life of this simulator. Adding a case means changing these numbers.
    const auto sessions = sim.admin().state()["sessions"];
    EXPECT_EQ(4, sessions["refused_logins"]);
    EXPECT_EQ(1, sessions["accepted_logins"]);
    EXPECT_EQ(std::string::npos, sim.output().find(kPassword)) << "the simulator must not print the password";
}

TEST_F(VelkSdkAgainstSim, EveryCallIsRefusedBeforeLogin)
{
    RpcClient client;
    ASSERT_EQ(Success, client.connect("127.0.0.1", kPort));
    EXPECT_EQ(NotLoggedIn, codeOf([&] { client.getRobotNames(); }));
    EXPECT_EQ(NotLoggedIn, codeOf([&] { client.getRuntimeMachine()->getStatus(); }));
    // Register and output calls return their code, while the reading calls above throw it, hence
    // codeOf() on those only.
    EXPECT_EQ(NotLoggedIn, client.getRegisterControl()->modbusAddSignal("127.0.0.1,502", 1, 0, 1, "X", false));
    // A robot interface made while logged in is refused after logout too.
    ASSERT_EQ(Success, client.login(kUser, kPassword));
    const auto robot = client.getRobotInterface("rob1");
    EXPECT_EQ(Success, robot->getIoControl()->setStandardDigitalOutput(0, true));
    ASSERT_EQ(Success, client.logout());
    EXPECT_FALSE(client.hasLogined());
    EXPECT_EQ(NotLoggedIn, robot->getIoControl()->setStandardDigitalOutput(0, false));
    EXPECT_EQ(NotLoggedIn, codeOf([&] { robot->getRobotState()->getTcpPose(); }));
    // The output is still on from the write made while logged in, so the refused switch-off had no
    // effect on the robot.
    EXPECT_TRUE(sim.admin().state()["robot"]["io"]["standard_digital_outputs"][0].get<bool>());
}

TEST_F(VelkSdkAgainstSim, UnconnectedClientThrowsNotConnected)
{
    RpcClient client;
    EXPECT_EQ(NotConnected, codeOf([&] { client.getRobotNames(); }));
    // There is no connection and no login here, and the missing connection is what gets reported.
    EXPECT_EQ(NotConnected, client.login(kUser, kPassword));
    EXPECT_EQ(NotConnected, client.getRegisterControl()->modbusDeleteSignal("X"));
    RobotProxy proxy;
    EXPECT_EQ(NotConnected, proxy.selectRobot(0));
}

TEST_F(VelkSdkAgainstSim, RequestTimeOutKeepsTheConnection)
{
    RpcClient client;
    ASSERT_EQ(Success, client.connect("127.0.0.1", kPort));
    ASSERT_EQ(Success, client.login(kUser, kPassword));
    // Well below the delay of 400 ms set next, so that the request is certain to time out.
    ASSERT_EQ(Success, client.setRequestTimeout(100));
    EXPECT_EQ(InvalidParameter, client.setRequestTimeout(0));
    sim.admin().setResponseDelay(400);
    EXPECT_EQ(RequestTimeout, codeOf([&] { client.getRobotNames(); }));
    sim.admin().setResponseDelay(0);
    // Once the late answer has come the next request goes out.
    EXPECT_TRUE(waitUntil([&] { return codeOf([&] { client.getRobotNames(); }) == Success; }));
    // No login was made after the time-out, so the session must have survived it.
    EXPECT_TRUE(client.hasLogined());
    EXPECT_EQ(std::vector<std::string>{"rob1"}, client.getRobotNames());
}

// A write the controller answers after the client's time-out still reaches
// the welder; the next one is sent only after its answer, so it is the one
// that stays, also when the controller has become fast meanwhile. Before,
// the next write went out at once beside the late one, which came after it.
TEST_F(VelkSdkAgainstSim, ARequestAnsweredLateIsNotOvertakenByTheNext)
{
    RpcClient client;
    ASSERT_EQ(Success, client.connect("127.0.0.1", kPort));
    ASSERT_EQ(Success, client.login(kUser, kPassword));
    const auto registers = client.getRegisterControl();
    ASSERT_EQ(Success, registers->modbusAddSignal("192.168.0.2,502", 1, 0, ModbusOutput, "STARTWELDING", false));
    ASSERT_EQ(Success, client.setRequestTimeout(300));
    // Taken before the delayed write goes out, so that the sleep below counts from no later than
    // its sending.
    const auto lateWriteSent = std::chrono::steady_clock::now();
    sim.admin().setResponseDelay(900);
    // The client gives up after 300 ms, but the controller's answer takes 900 ms, so this write is
    // still under way when the next one is tried.
    EXPECT_EQ(RequestTimeout, registers->modbusSetOutputSignal("STARTWELDING", 1));
    sim.admin().setResponseDelay(0);
    // Tried again until it succeeds, as attempts made while the late answer is outstanding may
    // time out too.
    EXPECT_TRUE(waitUntil([&] { return registers->modbusSetOutputSignal("STARTWELDING", 0) == Success; }));
    // Well after the late write's answer: it has been carried out by now.
    std::this_thread::sleep_until(lateWriteSent + std::chrono::milliseconds(1500));
    // A late 1 carried out after the 0 would show here. The wait ended 1500 ms after the late
    // write began, 600 ms past its delay.
    EXPECT_EQ(0, sim.admin().modbus()["signals"]["STARTWELDING"]["value"]);
}

// Requests handed over go out at once, behind a request still under way,
// and the controller carries them out in order when it gets to them,
// whether the client waits for their answers or has gone meanwhile: the
// last switch-offs and the logout of a service that ends beside a slow
// controller. Before, the controller dropped what a client had sent after
// its first unread answer once it had gone.
TEST_F(VelkSdkAgainstSim, RequestsHandedOverAreCarriedOutInOrderWhetherTheClientWaitsOrNot)
{
    const std::string device = "192.168.0.2,502";
    // Asks the simulator anew at each call. The coils are keyed by their address as a string, so
    // "0" is STARTWELDING and "8" is GASDETECTION.
    const auto welder = [&] { return sim.admin().modbus()["devices"][device]["coils"]; };
    for (const bool clientWaits : {true, false}) {
        SCOPED_TRACE(clientWaits ? "the client waits for the answers" : "the client goes at once");
        // The round before left a delay of 600 ms, which would make the preparations below slow or
        // time out.
        sim.admin().setResponseDelay(0);
        auto client = std::make_unique<RpcClient>();
        ASSERT_EQ(Success, client->connect("127.0.0.1", kPort));
        ASSERT_EQ(Success, client->login(kUser, kPassword));
        auto registers = client->getRegisterControl();
        for (const auto& [name, coil] : {std::pair<const char*, int>{"STARTWELDING", 0}, {"GASDETECTION", 8}}) {
            // The result is not checked: both rounds use one simulator, and adding a signal name
            // that already exists is refused with InvalidParameter. The write below shows that the
            // signal is there.
            registers->modbusAddSignal(device, 1, coil, ModbusOutput, name, false);
            ASSERT_EQ(Success, registers->modbusSetOutputSignal(name, 1));
        }
        // Shorter than the 600 ms delay, so the next write times out on the client's side while
        // the controller still has it.
        ASSERT_EQ(Success, client->setRequestTimeout(200));
        sim.admin().setResponseDelay(600);
        // Under way when the others are handed over.
        EXPECT_EQ(RequestTimeout, registers->modbusSetOutputSignal("STARTWELDING", 1));
        const auto handedOver = std::chrono::steady_clock::now();
        client->handOver(true);
        // While handing over, RequestTimeout is the expected result: the request was sent and its
        // outcome is not known yet.
        EXPECT_EQ(RequestTimeout, registers->modbusSetOutputSignal("STARTWELDING", 0));
        EXPECT_EQ(RequestTimeout, registers->modbusSetOutputSignal("GASDETECTION", 0));
        EXPECT_EQ(RequestTimeout, client->logout());
        client->handOver(false);
        // Three calls that each waited out their time limit would take 3 * 200 = 600 ms, so
        // staying below that shows that they returned without waiting.
        EXPECT_LT(std::chrono::steady_clock::now() - handedOver, std::chrono::milliseconds(600))
            << "the calls waited for answers";
        if (clientWaits) {
            // One code for each call handed over, in the order of the calls. The write that was
            // under way before handOver(true) is not among them.
            EXPECT_EQ((std::vector<int>{Success, Success, Success}), client->awaitHandedOver(5000));
        } else {
            // With no time to wait none of the three answers has come, so all three are still open
            // when the client goes.
            EXPECT_EQ((std::vector<int>{RequestTimeout, RequestTimeout, RequestTimeout}), client->awaitHandedOver(0));
            // The connection goes with the last holder of the client's channel.
            registers.reset();
            // The register interface holds the channel as well, so both have to be released before
            // the connection closes. This is also why `registers` is not const.
            client.reset();
        }
        // The logout was handed over last, so once no session is active the switch-offs before it
        // have had their turn and the coils can be read at once.
        EXPECT_TRUE(waitUntil([&] { return sim.admin().state()["sessions"]["active"] == 0; }))
            << sim.admin().state()["sessions"].dump();
        EXPECT_EQ(false, welder()["0"]) << "the arc's off did not come after its on";
        EXPECT_EQ(false, welder()["8"]);
    }
    // Nothing goes out without a login: it could only be refused.
    sim.admin().setResponseDelay(0);
    RpcClient client;
    ASSERT_EQ(Success, client.connect("127.0.0.1", kPort));
    // Read after connecting, so that requests made by connect() itself are not counted against the
    // calls below.
    const auto served = sim.admin().state()["sdk_requests"];
    client.handOver(true);
    EXPECT_EQ(NotLoggedIn, client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0));
    EXPECT_EQ(NotLoggedIn, client.logout());
    // An unchanged count shows that the client refused both calls itself and sent nothing.
    EXPECT_EQ(served, sim.admin().state()["sdk_requests"]);
}

// A client without a connection hands its connection and its login over
// with the calls that need them: to a controller that stands still (SIGSTOP)
// they go all the same, as one request, and it carries them out in their
// session once it goes on, the client having gone meanwhile; the logout
// behind them ends that session. Before, the login had to be answered
// first, which a controller that stands still never does.
TEST_F(VelkSdkAgainstSim, AConnectionAndALoginHandedOverReachAControllerThatStandsStill)
{
    const std::string device = "192.168.0.2,502";
    // A separate client switches the arc on beforehand, so that the switch-off handed over later
    // has something visible to change.
    RpcClient setUp;
    ASSERT_EQ(Success, setUp.connect("127.0.0.1", kPort));
    ASSERT_EQ(Success, setUp.login(kUser, kPassword));
    auto registers = setUp.getRegisterControl();
    registers->modbusAddSignal(device, 1, 0, ModbusOutput, "STARTWELDING", false);
    ASSERT_EQ(Success, registers->modbusSetOutputSignal("STARTWELDING", 1));
    // Ends this session, so that an active session seen later can only be the one that was handed
    // over.
    ASSERT_EQ(Success, setUp.logout());
    // Optional, so that the controller can be let go on at a chosen moment with reset(). If an
    // assertion leaves the test early, the destructor does the same.
    std::optional<test_support::StoppedController> stopped;
    stopped.emplace(sim.pid());
    {
        // The block ends the client while the controller still stands still, so nothing is left on
        // this side that could send or repeat a request.
        RpcClient client;
        // Switched on before connect(), so that the connection and the login are handed over too
        // and do not wait for an answer.
        client.handOver(true);
        EXPECT_EQ(RequestTimeout, client.connect("127.0.0.1", kPort));
        EXPECT_EQ(RequestTimeout, client.login(kUser, kPassword));
        EXPECT_EQ(RequestTimeout, client.getRegisterControl()->modbusSetOutputSignal("STARTWELDING", 0));
        EXPECT_EQ(RequestTimeout, client.logout());
        client.handOver(false);
        // Four entries: connect, login, the write and the logout. None can be answered by a
        // controller that is stopped.
        EXPECT_EQ((std::vector<int>{RequestTimeout, RequestTimeout, RequestTimeout, RequestTimeout}),
            client.awaitHandedOver(100));
    }
    stopped.reset();
    // Polled, as the controller works through the waiting requests only after it goes on. Until
    // then the coil still reads true from the preparation.
    EXPECT_TRUE(waitUntil([&] { return sim.admin().modbus()["devices"][device]["coils"]["0"] == false; }))
        << sim.admin().modbus()["devices"][device].dump();
    EXPECT_TRUE(waitUntil([&] { return sim.admin().state()["sessions"]["active"] == 0; }))
        << sim.admin().state()["sessions"].dump();
    // Nothing can be handed over to a controller that cannot be reached.
    RpcClient client;
    client.handOver(true);
    // Nothing listens on port 31007. A refused connection is known at once, so this is a real
    // failure and not the RequestTimeout of a call that is merely unanswered.
    EXPECT_EQ(ConnectionDenied, client.connect("127.0.0.1", kPort + 7));
    client.handOver(false);
}

// A login answered after its time-out makes a session all the same: it
// becomes the client's, so that the client's logout, or a new connection,
// ends it, and a second login takes it instead of making another. Before,
// the client never learnt the session, which stayed on the controller.
TEST_F(VelkSdkAgainstSim, ALoginAnsweredLateLeavesNoSessionBehind)
{
    const auto sessions = [&] { return sim.admin().state()["sessions"]; };
    struct Case
    {
        const char* name;
        // What the client does right after its login timed out, while the answer may still be on
        // its way.
        std::function<void(RpcClient&)> next;
        bool logsOut; // false: what `next` did ended the session
    };
    const Case cases[] = {
        {"asked whether logged in", [](RpcClient& c) { EXPECT_TRUE(waitUntil([&] { return c.hasLogined(); })); }, true},
        {"logging in again",
            [](RpcClient& c) { EXPECT_TRUE(waitUntil([&] { return c.login(kUser, kPassword) == Success; })); }, true},
        {"logging out at once", [](RpcClient&) {}, true},
        {"connecting anew",
            [](RpcClient& c) {
                EXPECT_TRUE(waitUntil([&] { return c.connect("127.0.0.1", kPort) == Success; }));
                // The new connection must not take over the session of the late login; it starts
                // logged out.
                EXPECT_FALSE(c.hasLogined());
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one simulator, so each compares with the count at its own start instead
        // of with a fixed number.
        const int accepted = sessions()["accepted_logins"].get<int>();
        RpcClient client;
        ASSERT_EQ(Success, client.connect("127.0.0.1", kPort));
        ASSERT_EQ(Success, client.setRequestTimeout(300));
        sim.admin().setResponseDelay(900);
        // The time limit is 300 ms and the answer takes 900 ms: the controller accepts the login,
        // but the client does not know it yet.
        EXPECT_EQ(RequestTimeout, client.login(kUser, kPassword));
        sim.admin().setResponseDelay(0);
        c.next(client);
        if (c.logsOut) {
            // Repeated because the first attempt can still meet the unanswered login. For the case
            // that does nothing in `next`, this is the step under test.
            EXPECT_TRUE(waitUntil([&] { return client.logout() == Success; }));
        }
        EXPECT_TRUE(waitUntil([&] { return sessions()["active"] == 0; })) << sessions().dump();
        // Exactly one more login, so logging in again took over the late session and did not open
        // a second one beside it.
        EXPECT_EQ(sessions()["accepted_logins"], accepted + 1) << "a second session was made";
    }
}

TEST_F(VelkSdkAgainstSim, ControllerOutageAndRestart)
{
    RpcClient client;
    ASSERT_EQ(Success, client.connect("127.0.0.1", kPort));
    ASSERT_EQ(Success, client.login(kUser, kPassword));
    sim.kill();
    // The client was not told of the outage; it has to find out when asked.
    EXPECT_FALSE(client.hasConnected());
    EXPECT_FALSE(client.hasLogined());
    EXPECT_EQ(NotConnected, codeOf([&] { client.getRuntimeMachine()->getStatus(); }));
    EXPECT_EQ(ConnectionDenied, client.connect("127.0.0.1", kPort));

    ASSERT_TRUE(sim.start());
    // The same client object is used again after the outage, but it needs a new connection and a
    // new login.
    ASSERT_EQ(Success, client.connect("127.0.0.1", kPort));
    ASSERT_EQ(Success, client.login(kUser, kPassword));
    EXPECT_EQ(Idle, client.getRuntimeMachine()->getStatus());

    // A restarted controller knows no session: the client stays connected
    // but reads as logged out, which tells it to log in again.
    sim.kill();
    // Stopped and started with no client call in between, so the client had no occasion to notice
    // the outage.
    ASSERT_TRUE(sim.start());
    EXPECT_TRUE(client.hasConnected());
    EXPECT_FALSE(client.hasLogined());
}

TEST_F(VelkSdkAgainstSim, OneClientServesSeveralThreads)
{
    auto proxy = loggedInProxy();
    const auto client = proxy->getRpcClient();
    // Raised by four threads at once, hence atomic.
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value, as the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            const auto io = proxy->getIoControl();
            for (int i = 0; i < 100; ++i) {
                // Each thread writes only the output with its own number, so the threads do not
                // overwrite one another. A round counts only if all three answers are right, so an
                // answer handed to the wrong thread would be missing from the total of 4 * 100.
                if (io->setStandardDigitalOutput(t, i % 2 == 0) == Success
                    && client->getRuntimeMachine()->getStatus() == Idle && client->hasLogined())
                    ++answered;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(400, answered);
}

// ------------------------------------------------------------- robot

TEST_F(VelkSdkAgainstSim, RobotNamesAndSelection)
{
    auto proxy = loggedInProxy();
    EXPECT_EQ(std::vector<std::string>{"rob1"}, proxy->getRobotNames());
    // The list holds one name, so index 1 is already past its end.
    EXPECT_EQ(UnknownName, proxy->selectRobot(1));
    EXPECT_EQ(UnknownName, codeOf([&] { proxy->getRobotInterface("rob2"); }));
    EXPECT_NO_THROW(proxy->getRealTimeState()->getTcpPose()); // the earlier selection stays

    sim.admin().call("setRobotListed", {false});
    EXPECT_TRUE(proxy->getRobotNames().empty());
    EXPECT_EQ(UnknownName, proxy->selectRobot(0));
    // The robot had been selected successfully before, yet once the controller no longer lists it,
    // calls through that selection are refused too.
    EXPECT_EQ(UnknownName, codeOf([&] { proxy->getRealTimeState()->getJointPositions(); }));
}

TEST_F(VelkSdkAgainstSim, RuntimeStatusIsWhatTheAdminSets)
{
    auto proxy = loggedInProxy();
    const auto machine = proxy->getRpcClient()->getRuntimeMachine();
    EXPECT_EQ(Idle, machine->getStatus());
    for (int status : {Running, PoweredOff, Idle}) {
        sim.admin().setRuntimeStatus(status);
        EXPECT_EQ(status, machine->getStatus());
    }
}

TEST_F(VelkSdkAgainstSim, BothPortsServeOneController)
{
    // Two sessions at once, one on each port. An output set in one must be visible in the other,
    // as there is only one robot behind them.
    auto plugin = loggedInProxy(kPort);
    auto agent = loggedInProxy(kSecondPort);
    ASSERT_EQ(Success, agent->getIoControl()->setStandardDigitalOutput(7, true));
    EXPECT_TRUE(plugin->getIoControl()->getStandardDigitalOutput(7));
}

TEST_F(VelkSdkAgainstSim, StandardAndToolIo)
{
    auto proxy = loggedInProxy();
    const auto io = proxy->getIoControl();
    ASSERT_EQ(Success, io->setStandardDigitalOutput(3, true));
    ASSERT_EQ(Success, io->setStandardAnalogOutput(1, 4.5));
    ASSERT_EQ(Success, io->setToolDigitalOutput(2, true));
    ASSERT_EQ(Success, io->setToolVoltageOutputDomain(24));
    // A copy of the state taken after the four writes. It shows what arrived at the controller,
    // independently of the client's own getters.
    const auto shown = sim.admin().state()["robot"]["io"];
    EXPECT_TRUE(shown["standard_digital_outputs"][3].get<bool>());
    EXPECT_DOUBLE_EQ(4.5, shown["standard_analog_outputs"][1].get<double>());
    EXPECT_TRUE(shown["tool_digital_outputs"][2].get<bool>());
    EXPECT_EQ(24, shown["tool_voltage"]);

    sim.admin().setStandardDigitalInput(5, true);
    sim.admin().setStandardAnalogInput(0, 2.25);
    sim.admin().setToolDigitalInput(1, true);
    EXPECT_TRUE(io->getStandardDigitalInput(5));
    // A neighbour of the input that was set, to catch an index that is off by one.
    EXPECT_FALSE(io->getStandardDigitalInput(4));
    EXPECT_DOUBLE_EQ(2.25, io->getStandardAnalogInput(0));
    EXPECT_TRUE(io->getToolDigitalInput(1));

    EXPECT_EQ(InvalidParameter, io->setToolVoltageOutputDomain(13));
    // The refused value 13 must leave the earlier 24 in place.
    EXPECT_EQ(24, io->getToolVoltageOutputDomain());
    // 16 and -1 lie outside the channel numbers. Setters return the code, getters have no room for
    // one and throw it.
    EXPECT_EQ(InvalidParameter, io->setStandardDigitalOutput(16, true));
    EXPECT_EQ(InvalidParameter, io->setToolDigitalOutput(-1, true));
    EXPECT_EQ(InvalidParameter, codeOf([&] { io->getStandardDigitalInput(16); }));
    EXPECT_EQ(InvalidParameter, codeOf([&] { io->getToolAnalogInput(2); }));
}

TEST_F(VelkSdkAgainstSim, TcpOffsetMovesTheReportedTcp)
{
    auto proxy = loggedInProxy();
    const auto config = proxy->getRobotConfig();
    const auto state = proxy->getRobotState();
    // Read before an offset is set, so this is the pose of the flange itself.
    const Values flange = state->getTcpPose();
    const Values offset = {0.0, 0.0, 0.2, 0.0, 0.0, 0.5};
    ASSERT_EQ(Success, config->setTcpOffset(offset));
    EXPECT_EQ(offset, config->getTcpOffset());
    const Values tcp = state->getTcpPose();
    // The offset is given in the flange's frame, so it is the second argument. The 0.2 along z
    // follows the flange's orientation and is not simply added to the height.
    const Values expected = proxy->getRpcClient()->getMath()->poseTrans(flange, offset);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(expected[i], tcp[i], 1e-9) << i;
    EXPECT_EQ(InvalidParameter, config->setTcpOffset({0, 0, 0.2}));
}

TEST_F(VelkSdkAgainstSim, KinematicsRoundTripOverTheWire)
{
    auto proxy = loggedInProxy();
    const auto algorithm = proxy->getRobotAlgorithm();
    const Values joints = proxy->getRealTimeState()->getJointPositions();
    const auto [pose, status] = algorithm->forwardKinematics(joints);
    // Kinematics calls give back a pair of values and code instead of throwing, so the code has to
    // be looked at before the values are used.
    ASSERT_EQ(Success, status);
    const Values tcp = proxy->getRealTimeState()->getTcpPose();
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(tcp[i], pose[i], 1e-12) << i;

    const Values target = {-0.25, 0.45, 0.3, 3.1, 0.1, -0.4};
    const auto solution = algorithm->inverseKinematics(joints, target);
    ASSERT_EQ(Success, solution.second);
    // The joints found are not compared with fixed numbers, as several postures can reach one
    // pose. They are put through the forward kinematics instead, and the position must come out
    // again.
    const Values reached = algorithm->forwardKinematics(solution.first).first;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(target[i], reached[i], 1e-9) << i;

    // 3 m away is out of the arm's reach: the code tells so, and the joint list is empty rather
    // than a nearest guess.
    const auto unreachable = algorithm->inverseKinematics(joints, {3.0, 0, 0, 0, 0, 0});
    EXPECT_EQ(InvalidParameter, unreachable.second);
    EXPECT_TRUE(unreachable.first.empty());
    EXPECT_EQ(InvalidParameter, algorithm->forwardKinematics({0, 0, 0}).second);
}

TEST_F(VelkSdkAgainstSim, MovesTakeTimeAndTheRobotIsNotSteadyMeanwhile)
{
    auto proxy = loggedInProxy();
    const auto state = proxy->getRobotState();
    const auto motion = proxy->getMotionControl();
    EXPECT_TRUE(state->isSteady());
    Values target = state->getJointPositions();
    target[0] += 0.3;
    ASSERT_EQ(Success, motion->moveJoint(target, 1.0, 1.0)); // 0.3 s
    // Relies on being asked within the 0.3 s of the move, so a shorter move or a slower machine
    // could make this check fail.
    EXPECT_FALSE(state->isSteady());
    ASSERT_TRUE(waitUntil([&] { return state->isSteady(); }));
    const Values reached = state->getJointPositions();
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(target[i], reached[i], 1e-12) << i;

    // Read only after the first move has ended, so that the line starts from a robot at rest.
    Values pose = state->getTcpPose();
    pose[2] += 0.05;
    // The time follows from 0.05 m at 0.25 m/s.
    ASSERT_EQ(Success, motion->moveLine(pose, 0.25, 1.0)); // 0.2 s
    EXPECT_FALSE(state->isSteady());
    ASSERT_TRUE(waitUntil([&] { return state->isSteady(); }));
    EXPECT_NEAR(pose[2], state->getTcpPose()[2], 1e-9);

    EXPECT_EQ(InvalidParameter, motion->moveLine({3.0, 0, 0, 0, 0, 0}, 0.25, 1.0));
    EXPECT_EQ(InvalidParameter, motion->moveJoint(target, 0.0, 1.0));
    // Still steady, so neither refused move, the one out of reach nor the one with speed 0, was
    // started.
    EXPECT_TRUE(state->isSteady());
}

TEST_F(VelkSdkAgainstSim, ForceSensorCalibrationFromThreePostures)
{
    auto proxy = loggedInProxy();
    // The mass and centre of mass that the calibration has to find again from the simulated sensor
    // readings.
    sim.admin().call("setToolLoad", {1.25, {0.01, -0.002, 0.05}});
    const auto config = proxy->getRobotConfig();
    ASSERT_EQ(Success, config->selectTcpForceSensor("embedded"));
    EXPECT_EQ(UnknownName, config->selectTcpForceSensor("external"));
    ASSERT_EQ(Success, config->setTcpForceSensorPose({0, 0, 0, 0, 0, 0}));
    // With sensor pose and TCP offset both zero, the poses collected below are also those of the
    // sensor, so no conversion is needed between forces and poses.
    ASSERT_EQ(Success, config->setTcpOffset({0, 0, 0, 0, 0, 0}));

    std::vector<Values> forces, poses;
    // The postures must differ in orientation. The sensor's constant offset stays the same while
    // the weight turns with the tool, and only this difference tells the two apart.
    for (const Values& q :
        {Values{-0.261799, 0.261799, 1.309, 1.0472, 1.39626, 0}, Values{-0.628319, 0.471239, 1.65806, -0.471239, 0, 0},
            Values{-0.628319, 0.366519, 1.74533, -0.10472, 1.5708, 0}}) {
        sim.admin().setJointPositions(q);
        // Force and pose are read in the same posture and stored at the same index, and the
        // calibration pairs them by it.
        forces.push_back(proxy->getRobotState()->getTcpForceSensors());
        poses.push_back(
            proxy->getRobotAlgorithm()->forwardKinematics(proxy->getRobotState()->getJointPositions()).first);
    }
    const auto result = proxy->getRobotAlgorithm()->calibrateTcpForceSensor2(forces, poses);
    EXPECT_NEAR(1.25, result.mass, 1e-6);
    ASSERT_EQ(3u, result.com.size());
    EXPECT_NEAR(0.01, result.com[0], 1e-6);
    EXPECT_NEAR(-0.002, result.com[1], 1e-6);
    EXPECT_NEAR(0.05, result.com[2], 1e-6);
    ASSERT_EQ(6u, result.tcp_force_offset.size());

    ASSERT_EQ(Success, config->setTcpForceOffset(result.tcp_force_offset));
    ASSERT_EQ(Success, config->setPayload(result.mass, result.com, {0.0}, {0.0}));
    const auto shown = sim.admin().state()["robot"];
    EXPECT_NEAR(1.25, shown["payload"]["mass"].get<double>(), 1e-6);
    // Compared exactly, as the offset is only passed on and stored, not calculated with.
    EXPECT_EQ(result.tcp_force_offset, shown["force_offset"].get<Values>());

    // A point that was never taught comes as empty lists.
    forces[2].clear();
    poses[2].clear();
    // Two complete postures are not enough, and the refusal comes as an exception since the result
    // type is the calibration itself.
    EXPECT_EQ(InvalidParameter, codeOf([&] { proxy->getRobotAlgorithm()->calibrateTcpForceSensor2(forces, poses); }));
}

TEST_F(VelkSdkAgainstSim, Freedrive)
{
    auto proxy = loggedInProxy();
    const auto manage = proxy->getRobotManage();
    EXPECT_FALSE(manage->isFreedriveEnabled());
    EXPECT_EQ(Success, manage->freedrive(true));
    EXPECT_TRUE(manage->isFreedriveEnabled());
    EXPECT_EQ(Success, manage->freedrive(false));
    EXPECT_FALSE(manage->isFreedriveEnabled());
}

// ------------------------------------------------------------- Modbus

TEST_F(VelkSdkAgainstSim, ModbusSignalsDriveTheSimulatedWelder)
{
    auto proxy = loggedInProxy(kSecondPort);
    const auto modbus = proxy->getRpcClient()->getRegisterControl();
    const std::string device = "192.168.0.2,502";
    EXPECT_TRUE(modbus->modbusGetSignalNames().empty());
    // Signals are told apart by kind as well as address: this output and the input ARCSUCCESSFUL
    // below both use address 0.
    ASSERT_EQ(Success, modbus->modbusAddSignal(device, 1, 0, ModbusOutput, "STARTWELDING", false));
    ASSERT_EQ(Success, modbus->modbusSetOutputRunstate("rob1", "STARTWELDING", StandardOutputRunState::None));
    ASSERT_EQ(Success, modbus->modbusAddSignal(device, 1, 0, ModbusInput, "ARCSUCCESSFUL", false));
    ASSERT_EQ(Success, modbus->modbusAddSignal(device, 1, 3, ModbusInputRegister, "GETCURRENTADDR", false));
    // The names come back in alphabetical order, not in the order they were added.
    EXPECT_EQ(
        (std::vector<std::string>{"ARCSUCCESSFUL", "GETCURRENTADDR", "STARTWELDING"}), modbus->modbusGetSignalNames());

    ASSERT_EQ(Success, modbus->modbusSetSignalUpdateFrequency("ARCSUCCESSFUL", 1));
    EXPECT_EQ(0, modbus->modbusGetSignalStatus("ARCSUCCESSFUL"));
    ASSERT_EQ(Success, modbus->modbusSetOutputSignal("STARTWELDING", 1));
    // Nothing has set this input: the simulated welder reports an arc because the output
    // STARTWELDING was switched on.
    EXPECT_EQ(1, modbus->modbusGetSignalStatus("ARCSUCCESSFUL"));

    // 180 A: register 2 := 21447, bytes 00 02 53 C7.
    ASSERT_EQ(Success, modbus->modbusSendCustomCommand(device, 1, 6, {0x00, 0x02, 0x53, 0xC7}));
    const int raw = modbus->modbusGetSignalStatus("GETCURRENTADDR");
    // The reading is scaled so that 65535 stands for 1000 A. For 180 A that is 11796.3, and the
    // whole number 11796 gives 179.995 A. One step is about 0.015 A, which the tolerance of 0.02
    // just covers.
    EXPECT_NEAR(180.0, raw / 65535.0 * 1000.0, 0.02);
    const auto log = sim.admin().modbus()["custom_commands"];
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ((std::vector<int>{0, 2, 0x53, 0xC7}), log[0]["data"].get<std::vector<int>>());

    // This name was never added in this test, so it is unknown even though the device is in use.
    EXPECT_EQ(UnknownName, codeOf([&] { modbus->modbusGetSignalStatus("GASDETECTION"); }));
    // The name is already taken, although everything else about the call is valid.
    EXPECT_EQ(InvalidParameter, modbus->modbusAddSignal(device, 1, 0, ModbusOutput, "STARTWELDING", false));

    EXPECT_EQ(Success, modbus->modbusSetSignalUpdateFrequency("ARCSUCCESSFUL", 5));
    // Read from the simulator to show that the new frequency reached the controller.
    EXPECT_EQ(5, sim.admin().modbus()["signals"]["ARCSUCCESSFUL"]["frequency"]);
    EXPECT_EQ(UnknownName, modbus->modbusSetSignalUpdateFrequency("GASDETECTION", 1));

    EXPECT_EQ(Success, modbus->modbusDeleteSignal("STARTWELDING"));
    // Deleting twice tells the caller that the name is already gone.
    EXPECT_EQ(UnknownName, modbus->modbusDeleteSignal("STARTWELDING"));
    proxy->getRpcClient()->logout();
    // ARCSUCCESSFUL still exists, so the refusal comes from the missing login and not from the
    // name.
    EXPECT_EQ(NotLoggedIn, codeOf([&] { modbus->modbusGetSignalStatus("ARCSUCCESSFUL"); }));
    proxy->getRpcClient()->disconnect();
    // Neither logged in nor connected now: the missing connection is reported first.
    EXPECT_EQ(NotConnected, codeOf([&] { modbus->modbusGetSignalStatus("ARCSUCCESSFUL"); }));
}

} // namespace
