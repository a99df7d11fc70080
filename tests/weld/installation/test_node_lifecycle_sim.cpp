// The installation node's lifecycle with a real weld_agent child: started
// from the plug-in file's folder without a shell, killed with the node, and
// the direct-driver vendor selected twice without holding up the caller.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include "foundation/device_rpc_client.h"
#include "installation/device_service_process.h"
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

TEST_F(NodeLifecycleTest, WeldAgentRunsBesideThePluginAndDiesWithTheNode)
{
    host.makeNode(binDir() + "/weld.so");
    const qint64 pid = runningAgent(*host.node);
    ASSERT_NE(pid, 0);
    EXPECT_EQ(commandLineOf(pid),
        (std::vector<std::string>{
            QDir::cleanPath(QString::fromStdString(binDir())).toStdString() + "/weld_agent", "30303"}));
    ASSERT_TRUE(waitFor(agentAnswers, 10000)) << "weld_agent serves JSON-RPC on 30303";

    host.node.reset();
    EXPECT_TRUE(processIsGone(pid));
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

namespace {

QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

} // namespace

TEST_F(NodeLifecycleTest, AStartThatFailsIsLoggedOnceAndNothingElseHappens)
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    host.makeNode("/nonexistent/weld.so");
    const bool logged = waitFor([] { return g_messages.contains("Error: The process failed to start."); }, 3000);
    host.node.reset();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged) << g_messages.join('\n').toStdString();
    EXPECT_EQ(g_messages.filter("Error: ").size(), 1) << g_messages.join('\n').toStdString();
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

TEST_F(NodeLifecycleTest, OtherNamesSelectNoVendor)
{
    host.node->selectWeldingMachineName = std::string("aotai");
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

} // namespace

TEST_F(NodeLifecycleTest, WeldAgentIsAskedToEndBeforeItIsKilled)
{
    struct Case
    {
        const char* name;
        const char* onTerm;
        bool endsByItself;
    };
    for (const Case& c : {Case{"ends on SIGTERM", "touch \"$folder/terminated\"; exit 0", true},
             Case{"ignores SIGTERM", "touch \"$folder/terminated\"", false}}) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_FALSE(writeStandIn(folder.path(), QString::fromLatin1(c.onTerm)).isEmpty());
        host.makeNode((folder.path() + "/weld.so").toStdString());
        // The stand-in touches its file as soon as its trap is set, which can
        // be before the node has handled the process's start-up notice: wait
        // for both, the running process with its id and the trap in place.
        qint64 pid = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                pid = host.node->deviceServiceProcessId();
                return pid != 0 && QFileInfo::exists(folder.path() + "/running");
            },
            10000))
            << c.name;

        QElapsedTimer stopping;
        stopping.start();
        host.node.reset();
        EXPECT_TRUE(processIsGone(pid)) << c.name;
        EXPECT_TRUE(QFileInfo::exists(folder.path() + "/terminated")) << c.name << ": no SIGTERM came first";
        const qint64 grace = DeviceServiceProcess::stopGraceMilliseconds;
        if (c.endsByItself) {
            EXPECT_LT(stopping.elapsed(), grace - 100) << c.name << ": waited for the whole grace period";
        } else {
            EXPECT_GE(stopping.elapsed(), grace - 100) << c.name << ": killed before the grace period was over";
        }
    }
}

// An installation that another replaces asks its weld_agent to end and does
// not wait for it, so that the window it is replaced in goes on meanwhile.
// The next installation's weld_agent, which takes the same port, is launched
// once the one before has ended (here, killed when the grace period is
// over); the last one ends, waited for, when the process object that the
// installation service keeps goes.
TEST_F(NodeLifecycleTest, AReplacedInstallationsWeldAgentEndsWithoutHoldingUpTheNext)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_FALSE(writeStandIn(folder.path(), QStringLiteral("touch \"$folder/terminated\"")).isEmpty());
    const std::string bundle = (folder.path() + "/weld.so").toStdString();
    auto process = std::make_shared<DeviceServiceProcess>();
    const auto makeNode = [&] {
        return std::make_shared<WeldInstallationNode>(
            host.api, nullptr, host.model, std::make_shared<TestCreationContext>(), bundle, process);
    };

    auto first = makeNode();
    qint64 firstPid = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            firstPid = first->deviceServiceProcessId();
            return firstPid != 0 && QFileInfo::exists(folder.path() + "/running");
        },
        10000));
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
    const qint64 secondPid = second->deviceServiceProcessId();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(folder.path() + "/running"); }, 10000));

    second.reset();
    EXPECT_FALSE(processIsGone(secondPid));
    process.reset();
    EXPECT_TRUE(processIsGone(secondPid)) << "the last weld_agent outlived the process object";
}
