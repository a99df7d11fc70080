// The simulator's model on its own: kinematics, force calibration, the
// welder behind the Modbus registry, and the text command port's framing.

#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "arm_kinematics.h"
#include "force_calibration.h"
#include "json_rpc_proxy.h"
#include "jsonrpccxx/polled_http_server.h"
#include "modbus_registry.h"
#include "support/connection_flood.h"
#include "support/loopback_socket.h"
#include "support/wait_support.h"
#include "text_command_port.h"
#include "velk_sdk/velk_exception.h"

using namespace controller_sim;
using namespace tesk::common_interface;
using Values = std::vector<double>;

namespace {

constexpr double kPi = 3.141592653589793;

double distance(const Values& a, const Values& b, size_t from, size_t to)
{
    double d = 0.0;
    for (size_t i = from; i < to; ++i)
        d += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(d);
}

// ---------------------------------------------------------------- kinematics

struct JointCase
{
    const char* name;
    Values joints;
    Values tcpOffset;
};

class SimKinematicsRoundTrip : public ::testing::TestWithParam<JointCase>
{ };

TEST_P(SimKinematicsRoundTrip, InverseOfForwardReachesTheSamePose)
{
    const ArmKinematics arm;
    const JointCase& c = GetParam();
    const Values pose = arm.forward(c.joints, c.tcpOffset);
    // Start the search from a nearby posture, as a teach-in does.
    Values reference = c.joints;
    for (double& q : reference)
        q += 0.05;
    const auto joints = arm.inverse(reference, pose, c.tcpOffset);
    ASSERT_TRUE(joints.has_value());
    const Values again = arm.forward(*joints, c.tcpOffset);
    EXPECT_LT(distance(pose, again, 0, 3), 1e-9);
    // Same orientation: compare through the frames, angles may be spelled
    // differently.
    const auto r1 = arm.flangeRotation(c.joints), r2 = arm.flangeRotation(*joints);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(r1[i], r2[i], 1e-9) << i;
    // The solution nearest to the reference is the one we came from.
    EXPECT_LT(distance(c.joints, *joints, 0, 6), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Sim, SimKinematicsRoundTrip,
    ::testing::Values(JointCase{"home", {0, -kPi / 2, kPi / 2, -kPi / 2, -kPi / 2, 0}, {0, 0, 0, 0, 0, 0}},
        JointCase{
            "calibration_point_1", {-0.261799, 0.261799 - kPi / 2, 1.309, 1.0472, 1.39626, 0}, {0, 0, 0, 0, 0, 0}},
        JointCase{"with_torch_offset", {0.4, -1.2, 1.6, -1.9, -1.4, 0.7}, {0.0, -0.08, 0.35, 0.3, 0, 0}},
        JointCase{"elbow_up_left", {1.8, -2.2, -1.3, 0.6, 1.1, -2.5}, {0, 0, 0.2, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimKinematics, KnownGeometryAndReach)
{
    const ArmKinematics arm;
    // All joints at zero: the arm lies stretched along -x (shoulder and
    // elbow links), the wrist offsets add up along y and z.
    const Values pose = arm.forward({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    EXPECT_NEAR(-0.8172, pose[0], 1e-9);
    EXPECT_NEAR(-(0.1333 + 0.0996), pose[1], 1e-9);
    EXPECT_NEAR(0.1625 - 0.0997, pose[2], 1e-9);
    // Two metres away is out of reach.
    EXPECT_FALSE(
        arm.inverse({0, -kPi / 2, kPi / 2, -kPi / 2, -kPi / 2, 0}, {2.0, 0, 0.3, kPi, 0, 0}, {0, 0, 0, 0, 0, 0})
            .has_value());
}

// ---------------------------------------------------------- force calibration

TEST(SimForceCalibration, RecoversLoadAndBiasFromThreePostures)
{
    const ArmKinematics arm;
    // The three calibration postures the installation screen teaches.
    const std::vector<Values> postures = {{-0.261799, 0.261799, 1.309, 1.0472, 1.39626, 0},
        {-0.628319, 0.471239, 1.65806, -0.471239, 0, 0}, {-0.628319, 0.366519, 1.74533, -0.10472, 1.5708, 0}};
    const ForceCalibration::Load load{1.25, {0.01, -0.002, 0.05}};
    const Values bias = {0.8, -0.5, 1.5, 0.02, -0.01, 0.005};
    std::vector<Values> readings, poses;
    for (const Values& q : postures) {
        readings.push_back(ForceCalibration::reading(load, arm.flangeRotation(q), bias));
        poses.push_back(arm.forward(q, {0, 0, 0, 0, 0, 0}));
    }
    std::string why;
    const auto result = ForceCalibration::calibrate(readings, poses, why);
    ASSERT_TRUE(result.has_value()) << why;
    EXPECT_NEAR(1.25, result->mass, 1e-9);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(load.com[i], result->com[i], 1e-9) << i;
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(bias[i], result->offset[i], 1e-9) << i;
    EXPECT_NEAR(0.0, result->error, 1e-9);
}

TEST(SimForceCalibration, RefusesWhatCannotBeSolved)
{
    const Values pose = {0.3, 0, 0.4, kPi, 0, 0};
    const Values reading = {0, 0, 12, 0, 0, 0};
    struct Case
    {
        const char* name;
        std::vector<Values> readings, poses;
    };
    const std::vector<Case> cases = {
        {"untaught_point", {reading, reading, {}}, {pose, pose, {}}},
        {"two_postures", {reading, reading}, {pose, pose}},
        {"one_orientation_three_times", {reading, reading, reading}, {pose, pose, pose}},
        {"counts_differ", {reading, reading, reading}, {pose, pose}},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ForceCalibration::calibrate(c.readings, c.poses, why).has_value()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// ------------------------------------------------------ Modbus and the welder

class SimWelderRegistry : public ::testing::Test
{
protected:
    static constexpr const char* kDevice = "192.168.0.2,502";

    void SetUp() override
    {
        ASSERT_EQ(Success, registry.addSignal(kDevice, 1, 0, 1, "STARTWELDING", false));
        ASSERT_EQ(Success, registry.addSignal(kDevice, 1, 0, 0, "ARCSUCCESSFUL", false));
        ASSERT_EQ(Success, registry.addSignal(kDevice, 1, 2, 0, "INWELDINGSTATUS", false));
        ASSERT_EQ(Success, registry.addSignal(kDevice, 1, 6, 0, "COMMUNICATIONREADY", false));
        ASSERT_EQ(Success, registry.addSignal(kDevice, 1, 3, 2, "GETCURRENTADDR", false));
        ASSERT_EQ(Success, registry.addSignal(kDevice, 1, 2, 2, "GETVOLTAGEADDR", false));
    }

    int status(const std::string& name)
    {
        int value = 0, code = 0;
        EXPECT_TRUE(registry.signalStatus(name, value, code)) << name;
        return value;
    }

    // Register write as the device service sends it: function 6, address
    // and value big-endian.
    int writeRegister(int address, int value)
    {
        return registry.sendCustomCommand(kDevice, 1, 6,
            {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value & 0xFF)});
    }

    ModbusRegistry registry;
};

TEST_F(SimWelderRegistry, ArcSuccessFollowsTheArcOutput)
{
    EXPECT_EQ(0, status("ARCSUCCESSFUL"));
    EXPECT_EQ(1, status("COMMUNICATIONREADY"));
    ASSERT_EQ(Success, registry.setOutputSignal("STARTWELDING", 1));
    EXPECT_EQ(1, status("STARTWELDING"));
    EXPECT_EQ(1, status("ARCSUCCESSFUL"));
    EXPECT_EQ(1, status("INWELDINGSTATUS"));
    ASSERT_EQ(Success, registry.setWelder(kDevice, {{"arc_fails", true}}));
    EXPECT_EQ(0, status("ARCSUCCESSFUL"));
    EXPECT_EQ(1, status("INWELDINGSTATUS"));
    ASSERT_EQ(Success, registry.setOutputSignal("STARTWELDING", 0));
    EXPECT_EQ(0, status("INWELDINGSTATUS"));
}

TEST_F(SimWelderRegistry, MeasuredRegistersFollowTheSetPoints)
{
    struct Case
    {
        int currentSetPoint, voltageSetPoint; // register values
        double amperes, volts; // what the readings scale to
    };
    // No arc, no current: the set-point alone measures 0 A.
    ASSERT_EQ(Success, writeRegister(2, 21447));
    EXPECT_EQ(0, status("GETCURRENTADDR"));
    ASSERT_EQ(Success, registry.setOutputSignal("STARTWELDING", 1));
    // 180 A is register 21447; 20 V in separate mode is 26214.
    for (const Case& c : {Case{21447, 26214, 180.0, 20.0}, Case{0, 0, 0.0, 0.0}, Case{65535, 65535, 550.0, 50.0}}) {
        ASSERT_EQ(Success, writeRegister(2, c.currentSetPoint));
        ASSERT_EQ(Success, writeRegister(3, c.voltageSetPoint));
        const double amperes = (status("GETCURRENTADDR") & 0xFFFF) / 65535.0 * 1000.0;
        const double volts = (status("GETVOLTAGEADDR") & 0xFFFF) / 65535.0 * 100.0;
        EXPECT_NEAR(c.amperes, amperes, 0.02);
        EXPECT_NEAR(c.volts, volts, 0.002);
    }
    // Registers come back as signed 16-bit numbers: 550 A reads negative.
    EXPECT_LT(status("GETCURRENTADDR"), 0);
    ASSERT_EQ(Success, registry.setWelder(kDevice, {{"current_register", 65535}}));
    EXPECT_EQ(-1, status("GETCURRENTADDR"));
    ASSERT_EQ(Success, registry.setWelder(kDevice, {{"current_register", nullptr}}));
    EXPECT_EQ(static_cast<int16_t>(36044), status("GETCURRENTADDR"));
}

TEST_F(SimWelderRegistry, CustomCommandsAreLoggedByteForByte)
{
    ASSERT_EQ(Success, writeRegister(2, 21447));
    const auto log = registry.describe()["custom_commands"];
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(kDevice, log[0]["device"]);
    EXPECT_EQ(6, log[0]["function"]);
    EXPECT_EQ((std::vector<int>{0x00, 0x02, 0x53, 0xC7}), log[0]["data"].get<std::vector<int>>());
    EXPECT_EQ(21447, registry.describe()["devices"][kDevice]["holding_registers"]["2"]);
}

TEST_F(SimWelderRegistry, RefusedRequests)
{
    int value = 0, code = 0;
    EXPECT_FALSE(registry.signalStatus("NOSUCHSIGNAL", value, code));
    EXPECT_EQ(UnknownName, code);
    EXPECT_EQ(InvalidParameter, registry.addSignal(kDevice, 1, 5, 1, "STARTWELDING", false)) << "duplicate name";
    EXPECT_EQ(InvalidParameter, registry.addSignal("no-port", 1, 5, 1, "X", false));
    EXPECT_EQ(InvalidParameter, registry.addSignal(kDevice, 1, 5, 7, "X", false)) << "unknown type";
    EXPECT_EQ(InvalidParameter, registry.setOutputSignal("ARCSUCCESSFUL", 1)) << "inputs are read-only";
    EXPECT_EQ(UnknownName, registry.setOutputSignal("X", 1));
    EXPECT_EQ(UnknownName, registry.deleteSignal("X"));
    EXPECT_EQ(InvalidParameter, registry.setOutputRunstate("ARCSUCCESSFUL", 0)) << "run state of an input";
    EXPECT_EQ(InvalidParameter, registry.sendCustomCommand(kDevice, 1, 6, {0, 2, 1}));
    EXPECT_EQ(InvalidParameter, registry.sendCustomCommand(kDevice, 1, 16, {0, 2, 0, 1}));
    EXPECT_EQ(InvalidParameter, registry.setWelder(kDevice, {{"current_register", 70000}}));
    EXPECT_EQ(InvalidParameter, registry.setWelder(kDevice, {{"arc_fails", 1}}));
    EXPECT_EQ(Success, registry.deleteSignal("STARTWELDING"));
    EXPECT_EQ(5u, registry.signalNames().size());
}

TEST_F(SimWelderRegistry, DeviceKeysAreCheckedWithoutRecursion)
{
    struct Case
    {
        const char* name;
        std::string key;
        int expected;
    };
    // A key as long as this one overflowed the stack of a recursive matcher.
    const std::string longHost(30000, '1');
    for (const Case& c : {Case{"ipv4 and port", "10.0.0.7,502", Success},
             Case{"host name and five digits", "welder-1.local,65535", Success},
             Case{"30000-character host", longHost + ",502", InvalidParameter},
             Case{"30000-character host with a newline", longHost + "\n,502", InvalidParameter},
             Case{"no port", "10.0.0.7,", InvalidParameter}, Case{"six digits", "10.0.0.7,123456", InvalidParameter},
             Case{"no host", ",502", InvalidParameter}, Case{"two commas", "10.0.0.7,5,02", InvalidParameter},
             Case{"NUL in the host", std::string("10.0.0\0.7,502", 13), InvalidParameter}}) {
        EXPECT_EQ(c.expected, registry.addSignal(c.key, 1, 0, 1, std::string("S") + c.name, false)) << c.name;
    }
}

// ---------------------------------------------------------- text command port

class SimTextPort : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(port.start(0, why)) << why;
    }

    int connectClient()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
        return fd;
    }

    std::vector<std::string> waitForWords(size_t count)
    {
        std::vector<std::string> words;
        test_support::waitUntil([&] {
            words.clear();
            for (const auto& w : port.words())
                words.push_back(w.word);
            return words.size() >= count;
        });
        return words;
    }

    TextCommandPort port;
};

TEST_F(SimTextPort, CutsWordsWithoutLineEnds)
{
    const int fd = connectClient();
    // Back to back, split across writes, and with noise between them.
    for (const char* part : {"playstop", "pl", "ay", "xx\n", "st", "op"}) {
        ASSERT_GT(::send(fd, part, std::strlen(part), 0), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ((std::vector<std::string>{"play", "stop", "play", "stop"}), waitForWords(4));
    ::close(fd);
}

TEST_F(SimTextPort, KeepsWordsOfSeveralConnections)
{
    const int a = connectClient();
    const int b = connectClient();
    ASSERT_EQ(4, ::send(a, "pl", 2, 0) + ::send(b, "st", 2, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(4, ::send(b, "op", 2, 0) + ::send(a, "ay", 2, 0));
    const auto words = waitForWords(2);
    ASSERT_EQ(2u, words.size());
    EXPECT_EQ(1, std::count(words.begin(), words.end(), "play"));
    EXPECT_EQ(1, std::count(words.begin(), words.end(), "stop"));
    ::close(a);
    ::close(b);
}

// More connections than a pendant ever opens: the port keeps a bounded
// number, and the newest client is still heard.
TEST_F(SimTextPort, BoundsItsConnectionsAndStillHearsANewcomer)
{
    std::vector<std::unique_ptr<test_support::LoopbackSocket>> crowd;
    for (int i = 0; i < 300; ++i)
        crowd.push_back(std::make_unique<test_support::LoopbackSocket>(port.port()));
    ASSERT_TRUE(test_support::waitUntil([&] { return port.connections() >= 300; }));
    EXPECT_LE(port.openConnections(), 64);
    test_support::LoopbackSocket newcomer(port.port());
    ASSERT_TRUE(newcomer.send("stop"));
    EXPECT_EQ(std::vector<std::string>{"stop"}, waitForWords(1));
}

// During a flood of new connections that send nothing, a word that arrives
// is taken: one sent a byte at a time while the port lets three times as
// many newcomers in as it keeps between two bytes, and words sent whole on
// connections closed at once, as the pendant sends them. Before, the sender
// of a word half in was the one quiet longest and was closed, and a word
// on a connection closed to make room before it was read was lost.
TEST_F(SimTextPort, WordsThatArriveDuringAFloodAreTaken)
{
    test_support::LoopbackSocket sender(port.port());
    ASSERT_TRUE(sender.send("s"));
    test_support::ConnectionFlood flood(port.port(), 2, 100);
    for (const char* byte : {"t", "o", "p"}) {
        const int before = port.connections();
        ASSERT_TRUE(
            test_support::waitUntil([&] { return port.connections() >= before + 3 * 64; }, std::chrono::seconds(30)));
        ASSERT_TRUE(sender.send(byte)) << "the sender was let go";
    }
    EXPECT_EQ(std::vector<std::string>{"stop"}, waitForWords(1));
    port.clear();
    for (int i = 0; i < 20; ++i) {
        test_support::LoopbackSocket pendant(port.port());
        ASSERT_TRUE(pendant.send("pause"));
    }
    EXPECT_EQ(20u, waitForWords(20).size());
}

// Out of descriptors, a pending connection cannot be accepted and the
// listening socket stays readable; the port's thread must not spin on it.
TEST_F(SimTextPort, DoesNotSpinWhenOutOfDescriptors)
{
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &saved));
    rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &low));
    std::vector<std::unique_ptr<test_support::LoopbackSocket>> clients;
    for (int i = 0; i < 20; ++i)
        clients.push_back(std::make_unique<test_support::LoopbackSocket>(port.port()));
    ASSERT_TRUE(test_support::waitUntil([&] { return port.connections() >= 20; }));
    // Every descriptor taken, then one given back to a new client: its
    // connection waits for a descriptor the port does not have.
    std::vector<int> filler;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
        filler.push_back(fd);
    ASSERT_FALSE(filler.empty());
    ::close(filler.back());
    filler.pop_back();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int pending = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(pending, 0);
    ::connect(pending, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto cpuSeconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double used = cpuSeconds() - before;
    for (const int fd : filler)
        ::close(fd);
    ::close(pending);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &saved));
    EXPECT_LT(used, 0.5) << "seconds of CPU in one second of waiting";
    EXPECT_LE(port.openConnections(), 64);
}

// ------------------------------------------------------------ device proxy

// A run's calls to a device service share one connection, and a connection
// the service closed while idle is made again without the script noticing.
TEST(SimDeviceProxy, KeepsOneConnectionAliveForItsCalls)
{
    jsonrpccxx::HttpServingLimits limits;
    limits.keepAliveTime = std::chrono::milliseconds(300);
    jsonrpccxx::PolledHttpServer service(limits);
    service.routes().Post("/jsonrpc", [](const httplib::Request& request, httplib::Response& response) {
        const auto call = nlohmann::json::parse(request.body);
        response.set_content(
            nlohmann::json{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", call["params"][0]}}.dump(),
            "application/json");
    });
    ASSERT_TRUE(service.bind("127.0.0.1", 0));
    service.start();
    controller_sim::JsonRpcProxy proxy("http://127.0.0.1:" + std::to_string(service.port()) + "/jsonrpc");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(proxy.call("echo", {i}), i);
    EXPECT_EQ(service.connectionsAccepted(), 1u);

    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(proxy.call("echo", {7}), 7);
    EXPECT_EQ(service.connectionsAccepted(), 2u);
}

} // namespace
