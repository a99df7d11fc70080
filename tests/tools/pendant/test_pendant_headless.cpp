// The pendant's headless commands, run as a program the way scripts and CI run it.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <velk_scope/host_program_node.h>

#include "pendant_process_support.h"
#include "pendant_session.h"
#include "support/silent_listener.h"

namespace {

using namespace pendant_test;

struct PendantOutput
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString binDir()
{
    return QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"));
}

class PendantRun : public ::testing::Test
{
protected:
    // Runs bin/pendant started in a scratch folder, with its own folder (its
    // working folder, where the plug-in keeps its configuration) below it.
    PendantOutput pendant(const QStringList& arguments, const QStringList& environment = {})
    {
        QProcess process;
        process.setWorkingDirectory(scratch.path());
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("XDG_DATA_HOME"), scratch.path());
        variables.remove(QStringLiteral("QT_LOGGING_RULES"));
        for (const QString& variable : environment)
            variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(variables);
        process.start(QDir(binDir()).filePath(QStringLiteral("pendant")), arguments);
        PendantOutput run;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "pendant did not finish: " << arguments.join(' ').toStdString();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = scratch.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }

    static QStringList fake(QStringList arguments)
    {
        return arguments << QStringLiteral("--bundle") << QStringLiteral(FAKE_BUNDLE);
    }

    // The pendant's own folder, its working folder.
    QString pendantHome() const { return scratch.filePath(QStringLiteral("pendant")); }

    // Starts `pendant gui` with the fake plug-in and waits until it has
    // said `notice` (standard error and output together), then ends it by
    // a signal, which closes the window once it is up: what it said, and
    // whether it closed in order.
    QString windowSays(const QStringList& arguments, const QString& notice, bool* closedInOrder)
    {
        QProcess window;
        window.setProcessChannelMode(QProcess::MergedChannels);
        startPendant(window, scratch.path(), fake(QStringList{QStringLiteral("gui")} + arguments));
        QString said;
        if (window.waitForStarted()) {
            pollFor(
                [&] {
                    window.waitForReadyRead(50);
                    said += QString::fromUtf8(window.readAll());
                    return said.contains(notice);
                },
                60000);
        }
        ::kill(pid_t(window.processId()), SIGTERM);
        const bool closed = window.waitForFinished(60000);
        if (!closed) {
            window.kill();
            window.waitForFinished();
        }
        *closedInOrder = closed && window.exitStatus() == QProcess::NormalExit && window.exitCode() == 0;
        return said;
    }

    QTemporaryDir scratch;
};

TEST_F(PendantRun, ServicesOfTheWeldPluginBesideThePendant)
{
    const PendantOutput run = pendant({QStringLiteral("services")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Bundle weld (") + QDir(binDir()).filePath("weld.so")))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("16 services")));

    const char* names[] = {"27WeldInstallationNodeService", "22WeldProgramNodeService",
        "30WeldPatternsProgramNodeService", "26ApproachProgramNodeService", "22ExitProgramNodeService",
        "32WeldParametersProgramNodeService", "27WeldStartProgramNodeService", "24LinearProgramNodeService",
        "26CircularProgramNodeService", "22BindProgramNodeService", "25InitialProgramNodeService",
        "22SpotProgramNodeService", "28TransitionProgramNodeService", "33SpotWeldProjectProgramNodeService",
        "27MultiWeldProgramNodeService", "34IntersectionLineProgramNodeService"};
    QStringList listed;
    for (const QString& line : lines)
        if (line.trimmed().startsWith(QStringLiteral("Name = ")))
            listed << line.trimmed().mid(7).section(QLatin1Char(' '), 0, 0);
    QStringList expected;
    for (const char* name : names)
        expected << QString::fromLatin1(name);
    EXPECT_EQ(listed, expected);

    EXPECT_EQ(run.out.count(QStringLiteral("VendorName = velk-robotics (text)")), 16);
    EXPECT_EQ(run.out.count(QStringLiteral("Version = 0 (int)")), 16);
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("tesk::velk_scope::InstallationNodeService")));
    EXPECT_EQ(run.out.count(QStringLiteral("tesk::velk_scope::ProgramNodeService")), 15);
    EXPECT_TRUE(run.out.contains(QStringLiteral("id: WeldNode")));
}

TEST_F(PendantRun, ServicesShowWhatEachNodeTypeSaysOfItself)
{
    const PendantOutput run = pendant(fake({QStringLiteral("services")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Version = 3 (int)")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("id: IdentityOnly, title: IdentityOnly title, user-insertable: yes")));
    EXPECT_EQ(run.out.count(QStringLiteral("user-insertable")), 3);
}

TEST_F(PendantRun, ScriptOfTheWeldPluginWithoutFiles)
{
    const PendantOutput run = pendant({QStringLiteral("script")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// The plug-in finds its configuration folder in the pendant's own folder and
// says nothing of its inner workings unless asked; file names are still
// taken from where the pendant was started.
TEST_F(PendantRun, ScriptOfAWovenSeamIsWrittenQuietlyWithTheConfigurationInThePendantsFolder)
{
    QFile example(examplePath("seam_welding_program.json"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    file(QStringLiteral("program.json"), example.readAll());
    const QStringList arguments{QStringLiteral("script"), QStringLiteral("--installation"),
        examplePath("seam_welding_installation.json"), QStringLiteral("--program"), QStringLiteral("program.json")};

    const PendantOutput quiet = pendant(arguments);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.out.contains(QStringLiteral("moveCircle("))) << "no woven seam written";
    for (const char* noise : {"WeldManageFactory", "crescent step", "welding_configuration"})
        EXPECT_FALSE(quiet.err.contains(QLatin1String(noise))) << quiet.err.toStdString();
    QFile configuration(QDir(pendantHome()).filePath(QStringLiteral("config/welding_configuration.txt")));
    ASSERT_TRUE(configuration.open(QIODevice::ReadOnly)) << "the plug-in made no configuration file";
    EXPECT_TRUE(configuration.readAll().contains("maximum_welding_current"));
    EXPECT_FALSE(QFileInfo::exists(scratch.filePath(QStringLiteral("config"))));

    const PendantOutput traced = pendant(arguments, {QStringLiteral("QT_LOGGING_RULES=weld.debug=true")});
    ASSERT_EQ(traced.exitCode, 0) << traced.err.toStdString();
    EXPECT_EQ(traced.out, quiet.out);
    for (const char* trace : {"WeldManageFactory() --QThreadId", "crescent step:", "~WeldManageFactory()"})
        EXPECT_TRUE(traced.err.contains(QLatin1String(trace))) << trace << "\n" << traced.err.toStdString();
}

TEST_F(PendantRun, ScriptWithoutFilesUsesANewInstallationAndAnEmptyProgram)
{
    const PendantOutput run = pendant(fake({QStringLiteral("script")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("fake_installation(new)\n"));
}

TEST_F(PendantRun, ScriptOfSavedFilesFollowsTheTree)
{
    QString installation, program;
    {
        PendantSession session;
        session.load(FAKE_BUNDLE);
        auto& host = session.host();
        host.createInstallation();
        host.installationDataModel()->set("label", std::string("saved"));
        auto factory = host.programModel()->getProgramNodeFactory();
        auto root = host.programModel()->getRootTreeNode();
        auto count = [](const std::shared_ptr<tesk::velk_scope::ProgramNode>& node, int value) {
            std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(node)->dataModel()->set("count", value);
            return node;
        };
        auto first = root->addChild(count(factory->createUserProgramNode("FakeMove"), 2));
        first->addChild(count(factory->createUserProgramNode("FakeMove"), 5));
        root->addChild(factory->createUserProgramNode("NoScreen"));
        installation = scratch.filePath(QStringLiteral("installation.json"));
        program = scratch.filePath(QStringLiteral("program.json"));
        host.saveInstallation(installation.toStdString());
        host.saveProgram(program.toStdString());
    }
    const PendantOutput run = pendant(fake({QStringLiteral("script"), QStringLiteral("--installation"), installation,
        QStringLiteral("--program"), program}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("fake_installation(saved)\nfake_move(2)\nfake_move(5)\nfake_move(0)\n"));
}

TEST_F(PendantRun, FailuresSayWhyAndExitNonZero)
{
    const QByteArray fakeMoveProgram = R"({"format": "velk_scope-program", "version": 1,
        "program": {"name": "Program", "children": [
            {"type": "TYPE", "suppressed": false, "data": {}, "children": []}]}})";
    const QString unknownType = file("unknown.json", QByteArray(fakeMoveProgram).replace("TYPE", "Nope"));
    const QString identityOnly = file("identity.json", QByteArray(fakeMoveProgram).replace("TYPE", "IdentityOnly"));
    const QString notJson = file("broken.json", "{\"format\": ");
    const QString installation = file("installation.json",
        R"({"format": "velk_scope-installation", "version": 1, "type": "FakeInstallation",
                                          "data": {}})");
    const QString notABundle = file("plain.so", "not a shared library");
    const QString missing = scratch.filePath(QStringLiteral("missing.json"));

    struct Case
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        QString message;
    };
    const Case cases[] = {
        {"missing program", fake({"script", "--program", missing}), 1, "does not exist"},
        {"missing installation", fake({"script", "--installation", missing}), 1, "does not exist"},
        {"bad JSON", fake({"script", "--program", notJson}), 1, "is not valid JSON"},
        {"unknown node type", fake({"script", "--program", unknownType}), 1, "unknown program node type 'Nope'"},
        {"node type without contribution", fake({"script", "--program", identityOnly}), 1, "IdentityOnly"},
        {"installation file as program", fake({"script", "--program", installation}), 1, "is not a program file"},
        {"no plug-in file", {"services", "--bundle", missing}, 1, "no file"},
        {"not a bundle", {"services", "--bundle", notABundle}, 1, "cannot load the plug-in"},
        {"unknown command", {"frobnicate"}, 2, "unknown command frobnicate"},
        {"option without file", {"script", "--program"}, 2, "needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PendantOutput run = pendant(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

// A named pipe would hold the pendant until something writes to it: every
// command refuses one given as its installation or program at once, naming
// it, as it refuses a folder; the window opens a new installation in its
// place, says so, and comes up. Before, `pendant script`, `pendant run` and
// `pendant gui` waited with nothing said until they were killed.
TEST_F(PendantRun, ANamedPipeIsRefusedAtOnceByEveryCommand)
{
    const QString pipe = scratch.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const auto refusal = [&](const QString& what) {
        return QStringLiteral("cannot read %1 file '%2': file to open is a named pipe, not a regular file")
            .arg(what, pipe);
    };
    for (const QString command : {"script", "run"}) {
        for (const QString what : {"installation", "program"}) {
            SCOPED_TRACE((command + " --" + what).toStdString());
            const PendantOutput run = pendant(fake({command, "--" + what, pipe}));
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(refusal(what))) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
    }

    const QString notice = QStringLiteral("The installation could not be opened (%1); a new installation is open in "
                                          "its place.")
                               .arg(refusal(QStringLiteral("installation")));
    const QString programNotice
        = QStringLiteral("The program could not be opened (%1); a new program is open in its place.")
              .arg(refusal(QStringLiteral("program")));
    // The window closes on a signal once it is up, which it is only once
    // the program's file has been refused too.
    bool closed = false;
    const QString said = windowSays({"--installation", pipe, "--program", pipe}, programNotice, &closed);
    EXPECT_TRUE(said.contains(QStringLiteral("pendant: ") + notice)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("pendant: ") + programNotice)) << said.toStdString();
    EXPECT_TRUE(closed) << "the window never came up";
}

// A program file `pendant gui` cannot open leaves the window with the new
// program it starts with, and the pendant says so on standard error, as
// it says it of an installation file. Before, only the status bar said it.
TEST_F(PendantRun, AProgramFileTheWindowCannotOpenIsSaidOnStandardError)
{
    const QString folder = scratch.filePath(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString socketFile = scratch.filePath(QStringLiteral("socket.json"));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(socketFile);
    ASSERT_LT(std::size_t(socketPath.size()), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const QString unreadable = file(QStringLiteral("unreadable.json"), "{}");
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
    struct Case
    {
        const char* name;
        QString path;
        QString reason;
    };
    const QString cannotRead = QStringLiteral("cannot read program file '%1': %2");
    const QString missing = scratch.filePath(QStringLiteral("missing.json"));
    const Case cases[] = {
        {"missing", missing, QStringLiteral("program file '%1' does not exist").arg(missing)},
        {"a folder", folder, cannotRead.arg(folder, QStringLiteral("file to open is a directory"))},
        {"a socket", socketFile,
            cannotRead.arg(socketFile, QStringLiteral("file to open is a socket, not a regular file"))},
        {"unreadable", unreadable, cannotRead.arg(unreadable, QStringLiteral("Permission denied"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whoever may read every file reads this one too.
        if (c.path == unreadable && ::geteuid() == 0)
            continue;
        const QString notice
            = QStringLiteral("pendant: The program could not be opened (%1); a new program is open in its place.")
                  .arg(c.reason);
        bool closed = false;
        const QString said = windowSays({"--program", c.path}, notice, &closed);
        EXPECT_TRUE(said.contains(notice)) << said.toStdString();
        EXPECT_TRUE(closed) << "the window never came up";
    }
    // Asked to run it, the window runs nothing in its place.
    bool closed = false;
    const QString notRun = QStringLiteral("pendant: the program is not run: a file given could not be opened");
    const QString said = windowSays({"--program", missing, "--run"}, notRun, &closed);
    EXPECT_TRUE(said.contains(notRun)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("finished"))) << said.toStdString();
    EXPECT_TRUE(closed) << "the window never came up";
    ::close(listening);
}

// weld_agent processes started in `folder` (a child keeps its parent's
// working folder), wherever they were left.
QList<qint64> weldAgentsIn(const QString& folder)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (isProcess && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "weld_agent"
            && QFileInfo(QStringLiteral("/proc/%1/cwd").arg(entry)).canonicalFilePath()
                == QFileInfo(folder).canonicalFilePath())
            found << pid;
    }
    return found;
}

TEST_F(PendantRun, RefusedFilesSayWhyAndLeaveNoWeldAgentRunning)
{
    QByteArray deepProgram = R"({"format": "velk_scope-program", "version": 1, "program": )";
    for (int level = 0; level < 50000; ++level)
        deepProgram += R"({"type": "folder", "children": [)";
    for (int level = 0; level < 50000; ++level)
        deepProgram += "]}";
    const QString program = file("deep.json", deepProgram + "}");
    const auto installation = [this](const char* name, const char* data) {
        return file(name,
            QByteArray(R"({"format": "velk_scope-installation", "version": 1,
                                         "type": "27WeldInstallationNodeService", "data": )")
                + data + "}");
    };
    const QString weldType = installation("weld_type.json", R"({"weldTypeIndex": {"type": "int", "value": 5}})");
    const QString restrikes
        = installation("restrikes.json", R"({"repeatTimesParam": {"type": "int", "value": 70000}})");
    const QString port = installation("port.json", R"({"giveCurrentIoPort": {"type": "int", "value": 9999999999999}})");
    // The example seam with its process row changed: a row that the
    // installation's welder form (here weld_agent) cannot be given, or whose
    // weave its fields cannot keep, is refused with the script, which is not
    // written at all rather than with a seam left out.
    QFile example(examplePath("seam_welding_installation.json"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QByteArray seamInstallation = example.readAll();
    ASSERT_TRUE(seamInstallation.contains("craft_speed:20.000000/"));
    ASSERT_TRUE(seamInstallation.contains("craft_voltage:24.000000/"));
    const QString stopping = file(
        "stopping.json", QByteArray(seamInstallation).replace("craft_speed:20.000000/", "craft_speed:0.000000/"));
    const QString tooHigh = file(
        "too_high.json", QByteArray(seamInstallation).replace("craft_voltage:24.000000/", "craft_voltage:53.000000/"));
    ASSERT_TRUE(seamInstallation.contains("craft_amplitude:2.000000/"));
    const QString sweeping = file("sweeping.json",
        QByteArray(seamInstallation).replace("craft_amplitude:2.000000/", "craft_amplitude:99999999999.000000/"));
    const QString seam = examplePath("seam_welding_program.json");

    struct Case
    {
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
        {{"script", "--program", program}, QStringLiteral("program file '%1' is nested deeper than").arg(program)},
        {{"script", "--installation", weldType},
            QStringLiteral("installation file '%1': installation key "
                           "'weldTypeIndex' holds 5")
                .arg(weldType)},
        {{"script", "--installation", restrikes},
            QStringLiteral("installation file '%1': installation key "
                           "'repeatTimesParam' holds 70000")
                .arg(restrikes)},
        {{"script", "--installation", port},
            QStringLiteral("installation file '%1': data model key "
                           "'giveCurrentIoPort'")
                .arg(port)},
        // A row is judged where a node uses it: this one weaves the seam.
        {{"script", "--installation", sweeping, "--program", seam},
            QStringLiteral("pendant: Weldstart_0: process row 1 (craft_amplitude) holds the weave amplitude "
                           "99999999999 mm, outside 0 to 100 mm")},
        // The table's cell takes a speed of 0: the seam that welds with it is refused.
        {{"script", "--installation", stopping, "--program", seam},
            QStringLiteral("pendant: Weldstart_0: process row 1 (craft_speed) holds the speed 0 mm/s, outside 1 to "
                           "1000 mm/s")},
        {{"script", "--installation", tooHigh, "--program", seam},
            QStringLiteral("pendant: Weldstart_0: process row 1 (craft_voltage) holds the welding voltage 53 V, "
                           "outside 0 to 50 V, the range weld_agent takes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const PendantOutput run = pendant(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        const QList<qint64> left = weldAgentsIn(pendantHome());
        EXPECT_TRUE(left.isEmpty()) << "weld_agent was left running";
        for (qint64 pid : left)
            ::kill(pid_t(pid), SIGKILL);
    }
}

TEST_F(PendantRun, TerminationSignalClosesTheWindowAndTheDeviceServiceWithIt)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess process;
        QString why;
        // The installation node starts the device service once the window is up.
        const QList<qint64> agents = startPendantUntil(
            process, scratch.path(), {QStringLiteral("gui")}, [] { return true; }, 20000, &why);
        ASSERT_FALSE(agents.isEmpty()) << "the window never started its device service: " << why.toStdString();
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(20000)) << "the pendant did not close";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed instead of closed";
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(endWithin5s(agents)) << "the device service was left running";
    }
}

// `pendant script` makes the installation, which starts weld_agent. Ended by
// a signal while it works, it still ends that weld_agent and says why.
TEST_F(PendantRun, ScriptEndedByASignalLeavesNoWeldAgentRunning)
{
    // A direct-driver installation selects its welder in weld_agent at once.
    // Something on weld_agent's port that takes the call and never answers
    // holds the command there for the client's time-out, so that the signal
    // comes while the command works.
    const QString installation = file("direct_driver.json",
        R"({"format": "velk_scope-installation", "version": 1, "type": "27WeldInstallationNodeService",
            "data": {"selectWeldingMachineName": {"type": "string", "value": "AOTAI"}}})");
    test_support::SilentListener silent(30303);
    ASSERT_TRUE(silent.listening());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess process;
        QString why;
        const QList<qint64> agents = startPendantUntil(
            process, scratch.path(), {QStringLiteral("script"), QStringLiteral("--installation"), installation},
            [] { return true; }, 20000, &why);
        ASSERT_FALSE(agents.isEmpty()) << "the installation never started weld_agent: " << why.toStdString();
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(20000)) << "the pendant did not end";
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed instead of ending in order";
        EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("pendant: stopped by signal %1").arg(signal))) << err.toStdString();
        EXPECT_TRUE(endWithin5s(agents)) << "weld_agent was left running";
    }
}

} // namespace

int main(int argc, char** argv)
{
    // No display in CI; the plug-in's widgets are never shown here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
