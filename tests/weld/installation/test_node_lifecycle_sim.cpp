// The installation node's lifecycle with a real weld_agent child: started
// from the plug-in file's folder without a shell, asked to end with the node
// without holding it up, and the direct-driver vendor selected without
// holding up the caller.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include "foundation/device_rpc_client.h"
#include "installation/device_service/device_service_process.h"
#include "installation/weld_installation_node_service.h"
#include "support/message_collector.h"
#include "test_node_host.h"

using namespace node_test;

namespace {

std::vector<std::string> commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    std::vector<std::string> words;
    if (!file.open(QIODevice::ReadOnly)) {
        return words;
    }
    for (const QByteArray& word : file.readAll().split('\0')) {
        if (!word.isEmpty()) {
            words.push_back(word.toStdString());
        }
    }
    return words;
}

// A killed child that has been reaped is gone from the process table.
bool processIsGone(qint64 pid)
{
    return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The welder commands reach the direct driver only while "AOTAI" is
// selected; otherwise they go to the controller, which no test runs here.
bool directDriverSelected()
{
    return WeldDeviceRpcClient::Instance().setCurrent(100) == 0;
}

// Waits until the started child has replaced the test's image by weld_agent.
qint64 runningAgent(const WeldInstallationNode& node)
{
    qint64 pid = 0;
    waitFor(
        [&] {
            pid = node.deviceServiceProcessId();
            const auto words = pid ? commandLineOf(pid) : std::vector<std::string>();
            return !words.empty() && QFileInfo(QString::fromStdString(words.front())).fileName() == "weld_agent";
        },
        10000);
    return pid;
}

bool agentAnswers()
{
    return !WeldDeviceRpcClient::Instance().supportedVendors().empty();
}

class NodeLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(binDir().empty()) << "WELD_BIN_DIR names the build's program folder";
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(binDir() + "/weld_agent")));
        ASSERT_FALSE(agentAnswers()) << "another weld_agent already serves port 30303";
    }
    void TearDown() override
    {
        host.node.reset();
        waitFor([] { return !agentAnswers(); }, 5000);
    }

    NodeHost host{"/nonexistent/weld.so"};
};

} // namespace

TEST_F(NodeLifecycleTest, WeldAgentRunsBesideThePluginAndEndsWithTheNode)
{
    host.makeNode(binDir() + "/weld.so");
    const qint64 pid = runningAgent(*host.node);
    ASSERT_NE(pid, 0);
    EXPECT_EQ(commandLineOf(pid),
        (std::vector<std::string>{
            QDir::cleanPath(QString::fromStdString(binDir())).toStdString() + "/weld_agent", "30303"}));
    ASSERT_TRUE(waitFor(agentAnswers, 10000)) << "weld_agent serves JSON-RPC on 30303";

    host.node.reset();
    EXPECT_TRUE(waitFor([pid] { return processIsGone(pid); }, 15000)) << "weld_agent outlived its node";
    EXPECT_FALSE(agentAnswers());
}

TEST_F(NodeLifecycleTest, AFolderNameIsNeverReadByAShell)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.path() + "/plug in;touch pwned";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(binDir() + "/weld_agent"), folder + "/weld_agent"));
    QFile::setPermissions(folder + "/weld_agent", QFile::permissions(folder + "/weld_agent") | QFile::ExeUser);

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base.path()));
    host.makeNode((folder + "/weld.so").toStdString());
    const qint64 pid = runningAgent(*host.node);
    QDir::setCurrent(previous);

    ASSERT_NE(pid, 0);
    EXPECT_EQ(commandLineOf(pid).front(), (folder + "/weld_agent").toStdString());
    EXPECT_TRUE(waitFor(agentAnswers, 10000));
    EXPECT_FALSE(QFileInfo::exists(base.path() + "/pwned"));
}

TEST_F(NodeLifecycleTest, MissingWeldAgentLeavesTheNodeWorking)
{
    host.makeNode("/nonexistent/weld.so");
    waitFor([] { return false; }, 200);
    EXPECT_EQ(host.node->deviceServiceProcessId(), 0);
    EXPECT_EQ(host.node->setCurrentToModbus(100), -3) << "the client's fallback";
    EXPECT_EQ(host.node->getCurrentInModbus(), 0.0);
}

// The start's failure is logged on the installation connection's thread,
// beside the test's own.
TEST_F(NodeLifecycleTest, AStartThatFailsIsLoggedOnceAndNothingElseHappens)
{
    test_support::MessageCollector messages;
    host.makeNode("/nonexistent/weld.so");
    const bool logged = waitFor([&] { return messages.contains("Error: The process failed to start."); }, 3000);
    host.node.reset();
    EXPECT_TRUE(logged) << messages.joined();
    EXPECT_EQ(messages.messages().filter("Error: ").size(), 1) << messages.joined();
}

// weld_agent listens a moment after the node starts it: the selection is
// made again until weld_agent has it, whenever the first came too early.
TEST_F(NodeLifecycleTest, DirectDriverVendorReachesTheWeldAgentItStarts)
{
    host.node->selectWeldingMachineName = std::string("AOTAI");
    QElapsedTimer construction;
    construction.start();
    host.makeNode(binDir() + "/weld.so");
    EXPECT_LT(construction.elapsed(), 1500) << "the selections after the first must not hold up the constructor";
    ASSERT_TRUE(waitFor(agentAnswers, 10000));
    EXPECT_TRUE(waitFor(directDriverSelected, 5000));
}

// A name of its own, though it holds "AOTAI" ("aotai" and " AOTAI" are
// "AOTAI", its case and spaces apart).
TEST_F(NodeLifecycleTest, OtherNamesSelectNoVendor)
{
    host.node->selectWeldingMachineName = std::string("AOTAI 2");
    host.makeNode(binDir() + "/weld.so");
    ASSERT_TRUE(waitFor(agentAnswers, 10000));
    waitFor([] { return false; }, 2500);
    EXPECT_FALSE(directDriverSelected());
}

namespace {

// A stand-in weld_agent: a shell script that says when it runs and, with
// `trap`, how it answers SIGTERM.
QString writeStandIn(const QString& folder, const QString& onTerm)
{
    const QString path = folder + "/weld_agent";
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        return QString();
    }
    script.write(QStringLiteral("#!/bin/sh\n"
                                "folder=$(dirname \"$0\")\n"
                                "trap '%1' TERM\n"
                                "touch \"$folder/running\"\n"
                                "while :; do sleep 0.05; done\n")
                     .arg(onTerm)
                     .toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeUser);
    return path;
}

// Its end as weld_agent's: asked, it switches off and logs out, which takes
// as long as the controller does; here, until the test lets it end.
const char kEndsWhenLet[] = "touch \"$folder/terminated\"; "
                            "while [ ! -e \"$folder/may_end\" ]; do sleep 0.05; done; exit 0";
const char kIgnoresTheSignal[] = "touch \"$folder/terminated\"";

// The stand-in runs, with its trap in place, as the process of `pidOf`.
qint64 runningStandIn(const QString& folder, const std::function<qint64()>& pidOf)
{
    qint64 pid = 0;
    // The stand-in touches its file as soon as its trap is set, which can be
    // before the start-up notice has been handled: wait for both.
    waitFor(
        [&] {
            pid = pidOf();
            return pid != 0 && QFileInfo::exists(folder + "/running");
        },
        10000);
    return pid;
}

} // namespace

// The installation's end asks weld_agent to end (SIGTERM: it switches the
// welder off and logs out) and does not wait for that: it returns while
// weld_agent still ends, and weld_agent is killed only once its grace
// period, longer than its own bounded end, is over. Before, the end of an
// installation that held its own weld_agent waited for it, up to 12 s.
TEST_F(NodeLifecycleTest, TheNodesEndAsksWeldAgentToEndWithoutWaitingForIt)
{
    const struct
    {
        const char* name;
        const char* onTerm;
    } cases[] = {{"ends once it has switched off", kEndsWhenLet}, {"ignores SIGTERM", kIgnoresTheSignal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_FALSE(writeStandIn(folder.path(), QString::fromLatin1(c.onTerm)).isEmpty());
        host.makeNode((folder.path() + "/weld.so").toStdString());
        const qint64 pid = runningStandIn(folder.path(), [this] { return host.node->deviceServiceProcessId(); });
        ASSERT_NE(pid, 0);

        QElapsedTimer sinceTheEnd;
        sinceTheEnd.start();
        host.node.reset();
        EXPECT_FALSE(processIsGone(pid)) << "the node's end waited for weld_agent";
        EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(folder.path() + "/terminated"); }, 5000))
            << "no SIGTERM came";
        if (c.onTerm == kEndsWhenLet) {
            EXPECT_FALSE(processIsGone(pid));
            QFile(folder.path() + "/may_end").open(QIODevice::WriteOnly);
            EXPECT_TRUE(waitFor([pid] { return processIsGone(pid); }, 10000)) << "not reaped once it ended";
        } else {
            const qint64 grace = DeviceServiceProcess::stopGraceMilliseconds;
            EXPECT_TRUE(waitFor([pid] { return processIsGone(pid); }, int(grace) + 10000)) << "never killed";
            EXPECT_GE(sinceTheEnd.elapsed(), grace - 100) << "killed before its grace period was over";
        }
    }
}

// A host that ends in order on SIGTERM catches it, as the pendant does, and
// a child it has just forked keeps that handler until it has become
// weld_agent. An installation closed as it launches weld_agent (the host
// told to end while it loads one) stops it in that moment: the stop must
// still reach weld_agent. Before, the host's handler in the child could take
// the signal, and weld_agent ran on, logged in, until it was killed once its
// grace period was over, its session left open.
TEST_F(NodeLifecycleTest, AStopRightAfterTheLaunchReachesWeldAgent)
{
    // The host's handler, put back however the test ends.
    struct CaughtSigterm
    {
        CaughtSigterm()
        {
            struct sigaction catches = {};
            catches.sa_handler = [](int) {};
            sigemptyset(&catches.sa_mask);
            ::sigaction(SIGTERM, &catches, &previous);
        }
        ~CaughtSigterm() { ::sigaction(SIGTERM, &previous, nullptr); }
        struct sigaction previous = {};
    } caught;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_FALSE(writeStandIn(folder.path(), QStringLiteral("exit 0")).isEmpty());
    // The moment is short: a few launches meet it.
    for (int launch = 0; launch < 20 && !HasFailure(); ++launch) {
        SCOPED_TRACE(launch);
        DeviceServiceProcess process;
        process.start((folder.path() + "/weld.so").toStdString());
        ASSERT_TRUE(process.launched());
        QElapsedTimer sinceTheStop;
        sinceTheStop.start();
        process.stopAndWaitForTheEnd();
        EXPECT_LT(sinceTheStop.elapsed(), DeviceServiceProcess::stopGraceMilliseconds / 2)
            << "the signal never reached weld_agent: it ran until it was killed";
    }
}

// An installation that another replaces asks its weld_agent to end and does
// not wait for it, so that the window it is replaced in goes on meanwhile.
// The next installation's weld_agent, which takes the same port, is launched
// once the one before has ended (here, killed when the grace period is
// over). The process object that the installation service keeps does not
// wait for the last one either; the service's own end, when the plug-in is
// unloaded, does.
TEST_F(NodeLifecycleTest, AReplacedInstallationsWeldAgentEndsWithoutHoldingUpTheNext)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_FALSE(writeStandIn(folder.path(), QString::fromLatin1(kIgnoresTheSignal)).isEmpty());
    const std::string bundle = (folder.path() + "/weld.so").toStdString();
    auto process = std::make_shared<DeviceServiceProcess>();
    const auto makeNode = [&] {
        return std::make_shared<WeldInstallationNode>(
            host.api, nullptr, host.model, std::make_shared<TestCreationContext>(), bundle, process);
    };

    auto first = makeNode();
    const qint64 firstPid = runningStandIn(folder.path(), [&] { return first->deviceServiceProcessId(); });
    ASSERT_NE(firstPid, 0);
    first.reset();
    EXPECT_FALSE(processIsGone(firstPid)) << "the replaced installation waited for its weld_agent to end";
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(folder.path() + "/terminated"); }, 5000))
        << "weld_agent was not asked to end";

    QFile::remove(folder.path() + "/running");
    auto second = makeNode();
    EXPECT_FALSE(process->launched()) << "launched while the weld_agent before still held the port";
    EXPECT_EQ(second->deviceServiceProcessId(), 0);
    ASSERT_TRUE(waitFor([&] { return processIsGone(firstPid) && second->deviceServiceProcessId() != 0; },
        DeviceServiceProcess::stopGraceMilliseconds + 8000))
        << "the weld_agent before was not killed, or the next not launched after it";
    EXPECT_TRUE(process->launched());
    const qint64 secondPid = runningStandIn(folder.path(), [&] { return second->deviceServiceProcessId(); });
    ASSERT_NE(secondPid, 0);

    second.reset();
    process.reset();
    EXPECT_FALSE(processIsGone(secondPid)) << "the process object's end waited for weld_agent";
    EXPECT_TRUE(waitFor([&] { return processIsGone(secondPid); }, DeviceServiceProcess::stopGraceMilliseconds + 8000))
        << "the last weld_agent was never killed";
}

// Unloading the plug-in ends the installation service: nothing of the
// plug-in could kill a weld_agent that outlasts its grace period after
// that, and the host is ending, so this end waits for weld_agent.
TEST_F(NodeLifecycleTest, TheServicesEndWaitsForWeldAgentToEnd)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_FALSE(writeStandIn(folder.path(), QStringLiteral("touch \"$folder/terminated\"; exit 0")).isEmpty());
    auto service = std::make_shared<WeldInstallationNodeService>((folder.path() + "/weld.so").toStdString());
    auto node = std::dynamic_pointer_cast<WeldInstallationNode>(
        service->createInstallationNode(host.api, nullptr, host.model, std::make_shared<TestCreationContext>()));
    ASSERT_NE(node, nullptr);
    const qint64 pid = runningStandIn(folder.path(), [&] { return node->deviceServiceProcessId(); });
    ASSERT_NE(pid, 0);
    node.reset();
    service.reset();
    EXPECT_TRUE(processIsGone(pid)) << "the plug-in went with weld_agent still running";
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/terminated"));
}

namespace {

// An installation and its weld_agent beside the simulated controller.
class NodeLifecycleBesideController : public NodeLifecycleTest
{
protected:
    void SetUp() override
    {
        NodeLifecycleTest::SetUp();
        std::string why;
        bool started = false;
        for (int attempt = 0; attempt < 10 && !started; ++attempt) {
            for (int port : {29999, 30000, 30004, 30100})
                controller_sim_testing::ChildProcess::waitForPortClosed(port, std::chrono::seconds(10));
            started = sim.start(&why);
        }
        ASSERT_TRUE(started) << why;
    }
    void TearDown() override
    {
        sim.admin().setResponseDelay(0);
        NodeLifecycleTest::TearDown();
    }

    int activeSessions() { return sim.admin().state()["sessions"]["active"].get<int>(); }

    controller_sim_testing::ControllerSimProcess sim;
};

} // namespace

// A host that makes each installation with a weld_agent of its own: the
// one that goes returns at once while its weld_agent switches the welder
// off and logs out beside a controller that answers in 1.2 s; the one made
// meanwhile, whose weld_agent takes the same port, gets a weld_agent that
// answers and logs in once the one before has gone, and no session is left.
// Before, the installation's end waited for its weld_agent, up to 12 s.
TEST_F(NodeLifecycleBesideController, AnInstallationMadeWhileTheOneBeforesWeldAgentEndsGetsAWorkingOne)
{
    host.makeNode(binDir() + "/weld.so");
    const qint64 firstPid = runningAgent(*host.node);
    ASSERT_NE(firstPid, 0);
    // The installation's connection and its weld_agent.
    ASSERT_TRUE(waitFor([&] { return activeSessions() == 2; }, 15000)) << sim.admin().state()["sessions"].dump();

    sim.admin().setResponseDelay(1200);
    host.node.reset();
    EXPECT_FALSE(processIsGone(firstPid)) << "the installation's end waited for its weld_agent";
    sim.admin().setResponseDelay(0);

    host.makeNode(binDir() + "/weld.so");
    ASSERT_TRUE(waitFor([&] { return processIsGone(firstPid); }, DeviceServiceProcess::stopGraceMilliseconds + 8000))
        << "the weld_agent before never ended";
    const qint64 secondPid = runningAgent(*host.node);
    ASSERT_NE(secondPid, 0);
    EXPECT_TRUE(waitFor(agentAnswers, 15000)) << "the new installation's weld_agent does not listen";
    EXPECT_TRUE(waitFor([&] { return activeSessions() == 2; }, 15000))
        << "weld_agent before left a session, or the new one did not log in: "
        << sim.admin().state()["sessions"].dump();

    host.node.reset();
    EXPECT_TRUE(waitFor([&] { return processIsGone(secondPid) && activeSessions() == 0; }, 20000))
        << sim.admin().state()["sessions"].dump();
}
