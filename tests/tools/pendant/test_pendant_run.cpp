// `pendant run`: the program's script runs on the simulated controller; the
// pendant prints the run's timeline and exits 0 only when the program ended
// normally.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <powersource/welding_machine.h>
#include <velk_scope/host_program_node.h>

#include "device_service_wait.h"
#include "pendant_process_support.h"
#include "pendant_session.h"
#include "program_runner.h"
#include "support/stopped_process.h"
#include "weld_agent_welder.h"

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

class PendantRunCommand : public ::testing::Test
{
protected:
    PendantOutput pendant(const QStringList& arguments)
    {
        QProcess process;
        startPendant(process, scratch.path(), arguments);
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

    QTemporaryDir scratch;
};

class PendantRunOnController : public PendantRunCommand
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
    }
    void TearDown() override { sim.stop(); }

    // `pendant run` of the seam example.
    static QStringList seamRun()
    {
        return {QStringLiteral("run"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json"),
            QStringLiteral("--program"), examplePath("seam_welding_program.json")};
    }
    // The seam example's script, line by line.
    QStringList seamScript()
    {
        const QStringList run = seamRun();
        return pendant({QStringLiteral("script"), run[1], run[2], run[3], run[4]}).out.split(QLatin1Char('\n'));
    }
    // Starts the seam example's run in `process` (with another installation
    // when one is given) and waits until it has struck its arc; the
    // pendant's weld_agent then, none (with a failure) when the arc never
    // came.
    QList<qint64> runTheSeamUntilTheArcBurns(QProcess& process, const QString& installation = QString())
    {
        QStringList run = seamRun();
        if (!installation.isEmpty())
            run[2] = installation;
        QString why;
        const QList<qint64> agents = startPendantUntil(
            process, scratch.path(), run,
            [&] { return sim.admin().call("getRun")["state"] == "running" && coilOn(sim.admin().modbus(), kArcCoil); },
            60000, &why);
        if (agents.isEmpty())
            ADD_FAILURE() << "the program never struck the arc: " << why.toStdString();
        return agents;
    }

    // The seam example's installation naming the direct driver's welder.
    // `machine`: the name stored for it.
    QString directDriverInstallation(const char* machine = "AOTAI")
    {
        const QString installation = scratch.filePath(QStringLiteral("direct_driver.json"));
        PendantSession session;
        session.load(QDir(binDir()).filePath(QStringLiteral("weld.so")).toStdString());
        session.host().loadInstallation(examplePath("seam_welding_installation.json").toStdString());
        session.host().installationDataModel()->set("weldingMachineType", 3);
        session.host().installationDataModel()->set("selectWeldingMachineName", std::string(machine));
        session.host().saveInstallation(installation.toStdString());
        return installation;
    }

    controller_sim_testing::ControllerSimProcess sim;
};

TEST_F(PendantRunOnController, TheScriptOfEveryInstallationFormRuns)
{
    struct Form
    {
        const char* name;
        int communicationType;
        int weldType;
        const char* scriptHas;
        const char* scriptHasNot;
    };
    const Form forms[] = {
        {"arc, welder on the controller's I/O", 0, 0, "local arc_port = 0", "laser"},
        {"arc, welder through weld_agent", 1, 0, "local on_arc_prepare_time=1", "arc_port"},
        {"laser", 0, 1, "local laser_arc_start_output_io = 0", "arc_port"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const QString installation = scratch.filePath(QStringLiteral("installation.json"));
        {
            PendantSession session;
            session.load(QDir(binDir()).filePath(QStringLiteral("weld.so")).toStdString());
            session.host().createInstallation();
            session.host().installationDataModel()->set("communicationTypeIndex", form.communicationType);
            session.host().installationDataModel()->set("weldTypeIndex", form.weldType);
            session.host().saveInstallation(installation.toStdString());
        }
        const PendantOutput script
            = pendant({QStringLiteral("script"), QStringLiteral("--installation"), installation});
        ASSERT_EQ(script.exitCode, 0) << script.err.toStdString();
        EXPECT_TRUE(script.out.contains(QString::fromUtf8(form.scriptHas))) << script.out.toStdString();
        EXPECT_FALSE(script.out.contains(QString::fromUtf8(form.scriptHasNot))) << script.out.toStdString();

        const PendantOutput run = pendant({QStringLiteral("run"), QStringLiteral("--installation"), installation});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("run: play"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("the program finished"))) << run.out.toStdString();
    }
}

// An installation that names the direct driver's welder ("AOTAI") is run
// on that welder: the installation selects it in the weld_agent it starts,
// and the run starts only once weld_agent drives it. The driver's trace
// shows every arc struck there and ended, and the controller's Modbus
// welder is never given a set-point. So is one whose stored name a user
// takes for "AOTAI" (its case or its spaces apart), which before welded
// through weld_agent's Modbus welder; saved again, it stores the built-in
// spelling.
TEST_F(PendantRunOnController, ADirectDriverInstallationWeldsWithTheDriversWelder)
{
    for (const char* name : {"AOTAI", "aotai", " AOTAI"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        const QString installation = directDriverInstallation(name);
        const QString trace = scratch.filePath(QStringLiteral("driver_trace.txt"));
        QFile::remove(trace);
        qputenv("POWERSOURCE_SIM_TRACE", trace.toLocal8Bit());
        const PendantOutput run = pendant({QStringLiteral("run"), QStringLiteral("--installation"), installation,
            QStringLiteral("--program"), examplePath("seam_welding_program.json")});
        qunsetenv("POWERSOURCE_SIM_TRACE");
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("the program finished"))) << run.out.toStdString();
        // weld_agent comes up a moment after the installation selects the
        // driver in it: only a wait that fails says it does not answer.
        EXPECT_FALSE(run.err.contains(QStringLiteral("does not answer"))) << run.err.toStdString();

        QFile file(trace);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the driver heard nothing";
        const QString calls = QString::fromUtf8(file.readAll());
        // One arc per seam group: the bind pair breaks the arc once.
        EXPECT_EQ(calls.count(QStringLiteral(" startWelding")), 2) << calls.toStdString();
        EXPECT_TRUE(calls.contains(QStringLiteral(" givenCurrent("))) << calls.toStdString();
        const auto welder = WeldingMachine::stateFromTrace(trace.toStdString(), WeldingMachine::clockMs());
        EXPECT_FALSE(welder.welding) << "the arc was left on";
        EXPECT_FALSE(welder.gas) << "the gas was left on";
        EXPECT_TRUE(sim.admin().modbus()["custom_commands"].empty())
            << "the Modbus welder was given set-points: " << sim.admin().modbus()["custom_commands"].dump();

        PendantSession session;
        session.load(QDir(binDir()).filePath(QStringLiteral("weld.so")).toStdString());
        session.host().loadInstallation(installation.toStdString());
        const QString saved = scratch.filePath(QStringLiteral("direct_driver_saved.json"));
        session.host().saveInstallation(saved.toStdString());
        QFile savedFile(saved);
        ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(nlohmann::json::parse(savedFile.readAll().toStdString())["data"]["selectWeldingMachineName"]["value"],
            "AOTAI");
    }
}

// The installation selects the direct driver's welder in weld_agent as it
// opens; beside a controller that stands still longer than weld_agent's
// request time-out meanwhile, weld_agent answers that selection late (its
// switch-off of the Modbus welder waits for its turn). The selection is
// made once all the same, and the run, which starts once weld_agent names
// that welder, welds to its end: on the driver's trace the welder was made
// once (each selection makes it anew) and both seam groups struck their
// arc. Before, the installation sent the selection again every 200 ms once
// 2 s had passed, and a late one ended the run as a change of welder.
TEST_F(PendantRunOnController, ADirectDriverInstallationOpenedBesideAControllerStandingStillWeldsToItsEnd)
{
    const QString installation = directDriverInstallation();
    const QString trace = scratch.filePath(QStringLiteral("driver_trace_standstill.txt"));
    qputenv("POWERSOURCE_SIM_TRACE", trace.toLocal8Bit());
    QProcess process;
    QString why;
    std::optional<test_support::StoppedController> standing;
    const QList<qint64> agents = startPendantUntil(
        process, scratch.path(), seamRunWith(installation),
        [&] {
            standing.emplace(sim.pid());
            return true;
        },
        60000, &why);
    qunsetenv("POWERSOURCE_SIM_TRACE");
    ASSERT_FALSE(agents.isEmpty()) << why.toStdString();
    QThread::msleep(6000);
    standing.reset();
    ASSERT_TRUE(process.waitForFinished(240000)) << "the run did not end";
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString() << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("the program finished"))) << out.toStdString();

    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the driver heard nothing";
    const QString calls = QString::fromUtf8(file.readAll());
    EXPECT_EQ(calls.count(QStringLiteral(" createWeldingMachine(")), 1) << calls.toStdString();
    EXPECT_EQ(calls.count(QStringLiteral(" startWelding")), 2) << calls.toStdString();
    const auto welder = WeldingMachine::stateFromTrace(trace.toStdString(), WeldingMachine::clockMs());
    EXPECT_FALSE(welder.welding) << "the arc was left on";
    EXPECT_FALSE(welder.gas) << "the gas was left on";
}

TEST_F(PendantRunOnController, AScriptErrorEndsWithItsLineAndExitCode1)
{
    // The fake plug-in writes lines that name no built-in of the controller.
    const PendantOutput run = pendant({QStringLiteral("run"), QStringLiteral("--bundle"), QStringLiteral(FAKE_BUNDLE)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("the program ended: error: undeclared name 'fake_installation' (line 1)")))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("error: undeclared name 'fake_installation'")))
        << run.out.toStdString();
}

// `pendant run` prints the run's timeline while the run goes, a page a look,
// and the rest once it has ended: it prints the run's whole timeline, each
// event once and in order, then the run's end. Before, it read and printed
// the whole timeline only once the run was over, so that a long run's end
// took as long again as reading all of it.
TEST_F(PendantRunOnController, ItPrintsTheRunsWholeTimelineAsTheRunGoes)
{
    // Two batches of messages of some one and a half pages each, a second of
    // the run's clock between them, where the run stands still.
    const std::string script = "for i = 1, 800 do textmsg('a' .. i .. ' ' .. string.rep('x', 4000)) end\n"
                               "sleep(1)\n"
                               "for i = 1, 800 do textmsg('b' .. i .. ' ' .. string.rep('x', 4000)) end";
    const QString installation = scratch.filePath(QStringLiteral("installation.json"));
    QFile file(installation);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(nlohmann::json{{"format", "velk_scope-installation"}, {"version", 1},
        {"type", "FakeInstallation"}, {"data", {{"script", {{"type", "string"}, {"value", script}}}}}}
                                             .dump()));
    file.close();
    sim.admin().call("setRunOptions", nlohmann::json::array({{{"hold_at", 0.5}}}));

    QProcess process;
    startPendant(process, scratch.path(),
        {QStringLiteral("run"), QStringLiteral("--bundle"), QStringLiteral(FAKE_BUNDLE),
            QStringLiteral("--installation"), installation});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(pollFor([&] { return sim.admin().call("getRun").value("held", false); }, 60000))
        << process.readAllStandardError().toStdString();
    const int held = sim.admin().call("getRun")["events"];
    QByteArray printed;
    EXPECT_TRUE(pollFor(
        [&] {
            process.waitForReadyRead(50);
            printed += process.readAllStandardOutput();
            return printed.count('\n') >= held;
        },
        60000))
        << "the timeline up to where the run stands was not printed while it stood: " << printed.count('\n') << " of "
        << held << " events";
    sim.admin().call("releaseScript");
    ASSERT_TRUE(process.waitForFinished(60000));
    printed += process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const nlohmann::json run = sim.admin().call("getRun");
    std::string expected;
    int events = 0;
    for (nlohmann::json page; !(page = sim.admin().call("getTimeline", {events})).empty(); events += int(page.size()))
        for (const auto& event : page)
            expected += ProgramRunner::describe(event) + "\n";
    expected += "pendant: " + ProgramRunner::outcome(run, nlohmann::json::array()) + "\n";
    ASSERT_GT(events, held + 800) << "the second batch is missing";
    const QList<QByteArray> lines = printed.split('\n');
    const QList<QByteArray> expectedLines = QByteArray::fromStdString(expected).split('\n');
    EXPECT_EQ(lines.size(), expectedLines.size());
    for (int i = 0; i < std::min(lines.size(), expectedLines.size()); ++i) {
        if (lines[i] != expectedLines[i]) {
            ADD_FAILURE() << "line " << i + 1 << " is " << lines[i].left(80).toStdString() << ", not "
                          << expectedLines[i].left(80).toStdString();
            break;
        }
    }
}

// The picture of a run is saved whatever the run's end; one that cannot be
// written makes even a finished run exit 1, its end still told.
TEST_F(PendantRunOnController, ToolPathPictureIsSavedOrItsFailureReported)
{
    struct Case
    {
        const char* name;
        QStringList bundle;
        QString picture;
        int exitCode;
        bool saved;
    };
    const Case cases[] = {
        {"finished run", {}, scratch.filePath(QStringLiteral("finished.png")), 0, true},
        {"failed run", {QStringLiteral("--bundle"), QStringLiteral(FAKE_BUNDLE)},
            scratch.filePath(QStringLiteral("failed.png")), 1, true},
        {"unwritable picture", {}, scratch.filePath(QStringLiteral("no/such/folder/path.png")), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PendantOutput run
            = pendant(QStringList{QStringLiteral("run"), QStringLiteral("--path-picture"), c.picture} + c.bundle);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(QFileInfo(c.picture).size() > 0, c.saved);
        EXPECT_EQ(run.err.contains(QStringLiteral("cannot save the tool-path picture")), !c.saved)
            << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(QStringLiteral("the program "))) << "the run's end is not told";
    }
}

// A welder whose arc never strikes: the run ends with the program's own
// reason, not only the line of its abort().
TEST_F(PendantRunOnController, AnArcThatNeverStrikesEndsTheRunSayingWhereAndAfterHowManyTries)
{
    sim.admin().call("setScriptWelder", nlohmann::json::array({{{"arc_fails", true}}}));
    const PendantOutput run = pendant(
        {QStringLiteral("run"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json"),
            QStringLiteral("--program"), examplePath("seam_welding_program.json")});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // The installation allows three re-strikes after the first strike.
    EXPECT_TRUE(run.err.contains(QRegularExpression(QStringLiteral(
        "the program ended: aborted: the arc did not strike after 4 tries at Weldstart_0 \\(line \\d+\\) after"))))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("message: the arc did not strike after 4 tries at Weldstart_0")))
        << run.out.toStdString();
}

TEST_F(PendantRunOnController, AProgramWithUndefinedNodesIsRefusedNamingThem)
{
    const QString program = scratch.filePath(QStringLiteral("program.json"));
    {
        PendantSession session;
        session.load(FAKE_BUNDLE);
        auto& host = session.host();
        host.createInstallation();
        auto factory = host.programModel()->getProgramNodeFactory();
        auto root = host.programModel()->getRootTreeNode();
        auto node = [&](int count) {
            auto made = factory->createUserProgramNode("FakeMove");
            std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(made)->dataModel()->set("count", count);
            return made;
        };
        root->addChild(node(1))->addChild(node(-1));
        root->addChild(node(-2));
        auto suppressed = root->addChild(node(-3));
        suppressed->setSuppressed(true);
        host.saveProgram(program.toStdString());
    }
    const PendantOutput run = pendant({QStringLiteral("run"), QStringLiteral("--bundle"), QStringLiteral(FAKE_BUNDLE),
        QStringLiteral("--program"), program});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("these nodes are not defined: Fake move -1, Fake move -2\n")))
        << run.err.toStdString();
    EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "a refused program reached the controller";

    // Its script can be shown all the same, but not without a word on what
    // is left out of it.
    const PendantOutput script = pendant({QStringLiteral("script"), QStringLiteral("--bundle"),
        QStringLiteral(FAKE_BUNDLE), QStringLiteral("--program"), program});
    EXPECT_EQ(script.exitCode, 0) << script.err.toStdString();
    EXPECT_TRUE(script.err.contains(QStringLiteral("these nodes are not defined, so the program cannot run (the "
                                                   "script holds their lines as they are stored): Fake move -1, "
                                                   "Fake move -2\n")))
        << script.err.toStdString();
    EXPECT_TRUE(script.out.contains(QStringLiteral("fake_move(-1)"))) << script.out.toStdString();
}

// The seam example stored with a node that cannot run: the run is refused
// naming it and why, before the controller gets anything; `pendant script`
// shows the script and says which nodes the run refuses and why, unless the
// node refuses to be written at all.
TEST_F(PendantRunOnController, StoredNodesThatCannotRunAreRefusedByNameAndWhyBeforeAnythingMoves)
{
    const auto readExample = [](const char* name) {
        QFile file(examplePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return nlohmann::json::parse(file.readAll().toStdString());
    };
    const auto write = [this](const QString& name, const nlohmann::json& content) {
        QFile file(scratch.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(content.dump(2)));
        return file.fileName();
    };
    nlohmann::json installation = readExample("seam_welding_installation.json");
    installation["data"]["communicationTypeIndex"]["value"] = 0; // the I/O form: no weld_agent to wait for

    using Edit = std::function<void(nlohmann::json & root)>;
    const auto weldStart = [](nlohmann::json& root) -> nlohmann::json& { return root["children"][1]["children"][1]; };
    // A multi-layer pass before the pattern's exit: as a program stores it
    // with no key at all, or with both beads taught beside the seam.
    const auto addPass = [](nlohmann::json& root, bool taught) {
        nlohmann::json pass{{"type", "27MultiWeldProgramNodeService"}, {"suppressed", false},
            {"children", nlohmann::json::array()}, {"data", nlohmann::json::object()}};
        if (taught) {
            std::vector<double> starts;
            for (int bead = 0; bead < 2; ++bead)
                for (double value : {-0.62, -0.14 + 0.005 * (bead + 1), -0.156, 2.57, -0.06, -1.53})
                    starts.push_back(value);
            pass["data"]["nodeIsDefine"] = {{"type", "bool"}, {"value", true}};
            pass["data"]["allStartPositionEditStatus"] = {{"type", "bool_list"}, {"value", {true, true}}};
            pass["data"]["multiWeldStartingPoses"] = {{"type", "double_list"}, {"value", starts}};
        }
        auto& children = root["children"][1]["children"];
        children.insert(children.end() - 1, pass);
    };
    const auto underWeldStart = [&](const char* key, nlohmann::json value) {
        return [&, key, value](nlohmann::json& root) {
            weldStart(root)["data"][key] = value;
            addPass(root, true);
        };
    };
    // A second weld pattern, made from the first and then changed: it
    // numbers its points from 0 too, so its nodes carry the first one's
    // titles.
    const auto addPattern = [](const std::function<void(nlohmann::json & pattern)>& change) {
        return [change](nlohmann::json& root) {
            nlohmann::json pattern = root["children"][1];
            pattern["data"]["nodeGussNumberName"]["value"] = 1;
            pattern["data"]["nodeName"]["value"] = "Weld_pattern_1";
            change(pattern);
            root["children"].push_back(pattern);
        };
    };
    // The installation's row 1 stored once more under `id`, as earlier
    // builds stored ids below 0; with `isDefault` the installation marks it
    // as its default row, and drives the welder through weld_agent, whose
    // spots end with the default row's end values.
    const auto storeRowUnder = [](int id, bool isDefault = false) {
        return [id, isDefault](nlohmann::json& root) {
            auto& data = root["data"];
            const QString first = QString::fromStdString(data["processParameters"]["value"][0].get<std::string>());
            data["processParameters"]["value"].push_back(
                QString(first)
                    .replace(QStringLiteral("ID:1.000000/"), QStringLiteral("ID:%1.000000/").arg(id))
                    .toStdString());
            data["processParameterId"]["value"].push_back(id);
            if (!isDefault)
                return;
            data["defaultId"] = {{"type", "int"}, {"value", id}};
            data["communicationTypeIndex"]["value"] = 1;
        };
    };
    struct Case
    {
        const char* what;
        Edit edit;
        QString refusal;
        QString scriptError; // empty: `pendant script` prints the script
        Edit installationEdit = {};
    };
    const QString refused = QStringLiteral("the program cannot run: these nodes are not defined: ");
    // The example's seams weave: a segment whose start or end cannot be
    // placed has no weave either.
    const QString weaveFrom = QStringLiteral("the start or end pose of the weave cannot be computed");
    const QString weaveAt0Hz = QStringLiteral("the weave frequency of process row 1 is 0 Hz, and a weave needs more "
                                              "than 0 Hz: set it between 1 and 100 Hz in the installation's "
                                              "process table");
    const QString endsWithRowMinus5
        = QStringLiteral("it ends the arc with the installation's default process row -5, whose id is below 0");
    const QString noRowForTheBeads
        = QStringLiteral("MultiWeld_0; MultiWeld_0: its beads have no process row to strike with: its weld start "
                         "Weldstart_0 %1; choose a row for the pass");
    const Case cases[] = {
        {"a linear end of three numbers",
            [&](nlohmann::json& root) {
                weldStart(root)["children"][0]["data"]["endPose"]["value"] = {-0.59, -0.23, -0.15};
            },
            refused
                + "Linear_0, Linear_1; Linear_0: key 'endPose' holds 3 numbers, not the six of a taught point; "
                  "Linear_1: "
                + weaveFrom,
            QString()},
        {"a feature the script cannot name",
            [](nlohmann::json& root) {
                root["data"]["selectFeature"]["value"] = "end";
                root["data"]["cmbFeatureShow"]["value"] = "end";
            },
            refused
                + "weld, Linear_0, Linear_1; weld: its feature 'end' has a name the robot script cannot use (a word "
                  "of the language or a leading digit): choose another feature; Linear_0: "
                + weaveFrom + "; Linear_1: " + weaveFrom,
            QString()},
        {"a process row the installation does not hold",
            [&](nlohmann::json& root) { weldStart(root)["data"]["parameterID"]["value"] = 7; },
            refused
                + "Weldstart_0; Weldstart_0: it strikes the arc with process row 7, which the arc table does not "
                  "hold",
            QStringLiteral("pendant: Weldstart_0: it strikes the arc with process row 7")},
        {"a second pattern whose exit point is not taught", addPattern([](nlohmann::json& pattern) {
             pattern["children"][2]["data"]["exitPointIsDefine"]["value"] = false;
         }),
            refused + "Weld_pattern_1/Exit_0; Weld_pattern_1/Exit_0: its point is not taught", QString()},
        {"a second pattern whose weld start's row the arc table does not hold",
            addPattern([](nlohmann::json& pattern) { pattern["children"][1]["data"]["parameterID"]["value"] = 7; }),
            refused
                + "Weld_pattern_1/Weldstart_0; Weld_pattern_1/Weldstart_0: it strikes the arc with process row 7, "
                  "which the arc table does not hold",
            QStringLiteral("these nodes are not defined, so the program cannot run: Weld_pattern_1/Weldstart_0; "
                           "Weld_pattern_1/Weldstart_0: it strikes the arc with process row 7")},
        // A dry run strikes nothing: the row gives the segments their speed.
        {"a process row the installation does not hold, in a dry run",
            [&](nlohmann::json& root) {
                weldStart(root)["data"]["parameterID"]["value"] = 7;
                root["data"]["weldImitateRun"]["value"] = true;
            },
            refused
                + "Weldstart_0; Weldstart_0: its segments move at the speed of process row 7, which the arc table "
                  "does not hold",
            QStringLiteral("pendant: Weldstart_0: its segments move at the speed of process row 7")},
        // Only -1 is "No": a seam set to another id below 0 ran to its end
        // without an arc, a row stored under that id or not.
        {"a process row stored under an id below 0",
            [&](nlohmann::json& root) { weldStart(root)["data"]["parameterID"]["value"] = -7; },
            refused + "Weldstart_0; Weldstart_0: it strikes the arc with process row -7, whose id is below 0",
            QStringLiteral("pendant: Weldstart_0: it strikes the arc with process row -7, whose id is below 0"),
            storeRowUnder(-7)},
        {"a process row stored under an id below 0, in a dry run",
            [&](nlohmann::json& root) {
                weldStart(root)["data"]["parameterID"]["value"] = -5;
                root["data"]["weldImitateRun"]["value"] = true;
            },
            refused + "Weldstart_0; Weldstart_0: its segments move at the speed of process row -5, whose id is below 0",
            QStringLiteral("pendant: Weldstart_0: its segments move at the speed of process row -5"),
            storeRowUnder(-5)},
        // Suppressed, the weld start strikes nothing: its segments move at
        // its row's speed all the same.
        {"a weld start suppressed by its own flag, with a row stored under an id below 0",
            [&](nlohmann::json& root) {
                weldStart(root)["data"]["isSuppress"] = {{"type", "bool"}, {"value", true}};
                weldStart(root)["data"]["parameterID"]["value"] = -7;
            },
            refused + "Weldstart_0; Weldstart_0: its segments move at the speed of process row -7, whose id is below 0",
            QStringLiteral("pendant: Weldstart_0: its segments move at the speed of process row -7, whose id is "
                           "below 0\n"),
            storeRowUnder(-7)},
        {"a weld start suppressed by its own flag, with a row the installation does not hold",
            [&](nlohmann::json& root) {
                weldStart(root)["data"]["isSuppress"] = {{"type", "bool"}, {"value", true}};
                weldStart(root)["data"]["parameterID"]["value"] = 999;
            },
            refused
                + "Weldstart_0; Weldstart_0: its segments move at the speed of process row 999, which the arc "
                  "table does not hold",
            QStringLiteral("pendant: Weldstart_0: its segments move at the speed of process row 999, which the arc "
                           "table does not hold\n")},
        // Made while the installation marked no default row, it took none
        // when one was marked later.
        {"a weld start waiting for a row where the installation marks a default row now",
            [&](nlohmann::json& root) { weldStart(root)["data"]["parameterID"]["value"] = -2; },
            refused
                + "Weldstart_0; Weldstart_0: it waits for a process row: none has been chosen on its screen since "
                  "it was made, when the installation marked no default row it could take (\"No\" runs the seam "
                  "without an arc)",
            QStringLiteral("pendant: Weldstart_0: it waits for a process row: none has been chosen on its screen"),
            [](nlohmann::json& root) {
                root["data"]["defaultId"] = {{"type", "int"}, {"value", 1}};
            }},
        // The spot example's project beside the seam: its spots would end
        // with the arc going off alone, without the row's end stage. Each
        // of its three spots is named, as a weld start is.
        {"spots that end with a default row stored under an id below 0",
            [&](nlohmann::json& root) {
                root["children"].push_back(
                    readExample("spot_welding_program.json")["program"]["children"][0]["children"][1]);
            },
            refused + "SpotPoint_0, SpotPoint_1, SpotPoint_2; SpotPoint_0: " + endsWithRowMinus5
                + "; SpotPoint_1: " + endsWithRowMinus5 + "; SpotPoint_2: " + endsWithRowMinus5,
            QStringLiteral("pendant: SpotPoint_0: ") + endsWithRowMinus5
                + "\npendant: note: these nodes are not defined, so the program cannot run: SpotPoint_0, "
                  "SpotPoint_1, SpotPoint_2; SpotPoint_1: "
                + endsWithRowMinus5,
            storeRowUnder(-5, true)},
        {"a process row that weaves at 0 Hz", [](nlohmann::json&) {},
            refused + "Linear_0, Linear_1; Linear_0: " + weaveAt0Hz + "; Linear_1: " + weaveAt0Hz, QString(),
            [](nlohmann::json& root) {
                auto& row = root["data"]["processParameters"]["value"][0];
                row = QString::fromStdString(row.get<std::string>())
                          .replace(QStringLiteral("craft_frequency:2.000000"), QStringLiteral("craft_frequency:0"))
                          .toStdString();
            }},
        {"a pass without keys", [&](nlohmann::json& root) { addPass(root, false); },
            refused + "MultiWeld_0; MultiWeld_0: the start points of beads 1 and 2 are not taught", QString()},
        {"a pass with its own rows on and its row \"NO\"",
            [&](nlohmann::json& root) {
                addPass(root, true);
                auto& pass = root["children"][1]["children"][2]["data"];
                pass["enableProcessParameters"] = {{"type", "bool"}, {"value", true}};
                pass["parameterID"] = {{"type", "int"}, {"value", -1}};
            },
            refused
                + "MultiWeld_0; MultiWeld_0: its beads strike with no process row: \"use Craft\" is on and its row "
                  "is \"NO\"; choose a row for the pass, or clear \"use Craft\" so that they strike with what its "
                  "weld start strikes with",
            QString()},
        {"a pass under a weld start with its own suppress flag",
            underWeldStart("isSuppress", {{"type", "bool"}, {"value", true}}),
            refused + noRowForTheBeads.arg(QStringLiteral("is suppressed by its own flag")), QString()},
        {"a pass under a weld start with no arc",
            underWeldStart("chk_whethere_to_arc", {{"type", "bool"}, {"value", false}}),
            refused + noRowForTheBeads.arg(QStringLiteral("has its arc switched off")), QString()},
        {"a pass under a weld start with no row", underWeldStart("parameterID", {{"type", "int"}, {"value", -1}}),
            refused + noRowForTheBeads.arg(QStringLiteral("has no process row (\"No\")")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json program = readExample("seam_welding_program.json");
        c.edit(program["program"]["children"][0]);
        const QString programFile = write(QStringLiteral("program.json"), program);
        nlohmann::json edited = installation;
        if (c.installationEdit)
            c.installationEdit(edited);
        const QString installationFile = write(QStringLiteral("installation.json"), edited);
        const QStringList files{
            QStringLiteral("--installation"), installationFile, QStringLiteral("--program"), programFile};

        const PendantOutput run = pendant(QStringList{QStringLiteral("run")} + files);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("pendant: ") + c.refusal + "\n")) << run.err.toStdString();
        EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "a refused program reached the controller";

        const PendantOutput script = pendant(QStringList{QStringLiteral("script")} + files);
        if (c.scriptError.isEmpty()) {
            EXPECT_EQ(script.exitCode, 0) << script.err.toStdString();
            // The same nodes and reasons as the run's refusal.
            EXPECT_TRUE(script.err.contains(QStringLiteral("so the program cannot run (the script holds their lines as "
                                                           "they are stored): ")
                + c.refusal.mid(refused.size()) + "\n"))
                << script.err.toStdString();
            EXPECT_TRUE(script.out.contains(QStringLiteral("function app:call_after_stop")));
        } else {
            EXPECT_EQ(script.exitCode, 1);
            EXPECT_TRUE(script.err.contains(c.scriptError)) << script.err.toStdString();
        }
    }
}

// The pendant starts weld_agent with the installation; a run of a script
// that calls it waits until it has logged into the controller and, for the
// direct driver, has taken its selection.
TEST_F(PendantRunOnController, ARunWaitsForTheDeviceServiceItsScriptCalls)
{
    const std::string script = "local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\n";
    ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
    controller_sim_testing::ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
    std::string why;
    ASSERT_TRUE(agent.start(&why)) << why;
    // Beside a controller that takes 1.2 s per request weld_agent answers
    // after as long, within what it promises.
    for (const int controllerDelayMs : {0, 1200}) {
        sim.admin().setResponseDelay(controllerDelayMs);
        using Kind = DeviceServiceWait::Welder::Kind;
        for (const Kind kind : {Kind::Protocol, Kind::DirectDriver}) {
            const bool directDriver = kind == Kind::DirectDriver;
            SCOPED_TRACE(std::to_string(controllerDelayMs) + " ms per controller request, "
                + (directDriver ? "direct driver" : "Modbus welder"));
            DeviceServiceWait ready(script, {kind, directDriver ? "AOTAI" : "Atsen 350"}, std::chrono::seconds(15));
            ready.waitUntilDone();
            EXPECT_EQ(ready.problem(), "") << agent.output();
            // The direct driver's wait selected it: an installation of a
            // Modbus welder has its weld_agent drive the protocol.
            if (directDriver) {
                EXPECT_TRUE(tellWeldAgent("setVendorName", {"ArtenPlus350"}));
            }
        }
    }
    sim.admin().setResponseDelay(0);
    agent.kill();
}

// A controller holds only so many sessions: every login a run makes (the
// installation's connection, weld_agent's) is logged out by the time the
// pendant has ended, run after run. (The program does not matter: the
// installation logs in as it is made.)
TEST_F(PendantRunOnController, EveryRunLogsOutOfTheController)
{
    const auto sessions = [&] { return sim.admin().state()["sessions"]; };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const int loginsBefore = sessions()["accepted_logins"].get<int>();
        const PendantOutput done = pendant(
            {QStringLiteral("run"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json")});
        EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
        EXPECT_GT(sessions()["accepted_logins"].get<int>(), loginsBefore) << "the installation did not log in";
        EXPECT_EQ(sessions()["active"], 0) << sessions().dump();
    }
}

// Ctrl+C or a kill in the middle of a weld stops the program on the
// controller, whose stop hook switches the welder off, and the weld_agent
// the installation started; the pendant says so and exits 1.
TEST_F(PendantRunOnController, ATerminationSignalStopsTheProgramTheArcAndWeldAgent)
{
    // Its seams take minutes of simulated time.
    const QString installation = slowSeamInstallation(scratch.path());
    ASSERT_FALSE(installation.isEmpty());
    const auto coil = [this](int address) { return coilOn(sim.admin().modbus(), address); };

    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess process;
        QString why;
        const QList<qint64> agents = startPendantUntil(
            process, scratch.path(),
            {QStringLiteral("run"), QStringLiteral("--installation"), installation, QStringLiteral("--program"),
                examplePath("seam_welding_program.json")},
            [&] { return sim.admin().call("getRun")["state"] == "running" && coil(kArcCoil); }, 60000, &why);
        ASSERT_FALSE(agents.isEmpty()) << "the program never struck the arc: " << why.toStdString();

        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000)) << "the pendant did not end";
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed instead of stopping the program";
        EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("stopped by signal %1").arg(signal))) << err.toStdString();
        EXPECT_EQ(sim.admin().call("getRun")["state"], "stopped");
        EXPECT_FALSE(coil(kArcCoil)) << "the arc was left on";
        EXPECT_FALSE(coil(kGasCoil)) << "the gas was left on";
        EXPECT_TRUE(endWithin5s(agents)) << "weld_agent was left running";
        EXPECT_EQ(sim.admin().state()["sessions"]["active"], 0) << "a session was left open";
    }
}

// weld_agent drives no welder: a run through it, whose welder commands
// would not be carried out, is refused before anything reaches the
// controller, naming the installation's machine and how to get a welder
// back. Before, the run "finished" (exit 0).
TEST_F(PendantRunOnController, ARunThroughWeldAgentThatDrivesNoWelderIsRefused)
{
    // weld_agent logs in slowly beside this controller: it has lost its
    // welder before the run asks which it drives.
    sim.admin().setResponseDelay(300);
    QProcess process;
    startPendant(process, scratch.path(),
        {QStringLiteral("run"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json"),
            QStringLiteral("--program"), examplePath("seam_welding_program.json")});
    EXPECT_TRUE(deselectWeldAgentsWelder(30000)) << "weld_agent does not answer";
    sim.admin().setResponseDelay(0);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral(
        "pendant: the program cannot run: weld_agent drives no welder, so no welder command of the run would be "
        "carried out: it was given a welding machine it knows no welder for (the installation's machine is "
        "\"Atsen 350\"). Open the installation again")))
        << err.toStdString();
    EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "the program reached the controller";
}

// Once the seam example's run through weld_agent has struck its arc,
// another client changes the welder weld_agent drives: the run ends at
// the first welder command that finds it, with exit code 1, naming the
// node whose line gave the command (or where the controller saw the arc go
// out first, the node whose seam lost it), and every welder the controller
// drives is left with arc, gas and wire off. Before, a new address or the
// direct driver took the run's commands, answered them with 0, and the run
// "finished" (exit 0) with the Modbus welder it began with still burning;
// a machine weld_agent knows no welder for ended it too.
TEST_F(PendantRunOnController, ARunWhoseWelderWeldAgentChangesEndsNamingTheNode)
{
    struct Change
    {
        const char* what;
        const char* method;
        nlohmann::json params;
    };
    const Change changes[] = {
        {"a machine weld_agent knows no welder for", "setVendorName", {"OTC DM 350"}},
        {"the direct driver", "setVendorName", {"AOTAI"}},
        {"a new welder address", "setDeviceIpPort", {"192.168.0.3", 502}},
    };
    const QStringList scriptLines = seamScript();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        QProcess process;
        ASSERT_FALSE(runTheSeamUntilTheArcBurns(process).isEmpty());
        EXPECT_TRUE(tellWeldAgent(c.method, c.params)) << "weld_agent does not answer";
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
        const nlohmann::json modbus = sim.admin().modbus();
        for (const int coil : {kArcCoil, kGasCoil, kWireCoil})
            EXPECT_FALSE(coilOn(modbus, coil)) << "coil " << coil << " was left on: " << modbus.dump();

        // weld_agent switches the old welder off before it takes the new
        // one: on a busy machine the controller's arc detection may see the
        // arc go out before the run gives its next welder command. That
        // ending names the node whose seam lost the arc.
        const std::string state = sim.admin().call("getRun")["state"];
        if (state == "aborted") {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("the program ended: aborted: the arc went out at "
                                                          "(Weldstart_0|Linear_[01]|BindPoint_[01]|Circular_0) "))
                            .match(err)
                            .hasMatch())
                << err.toStdString();
            continue;
        }
        EXPECT_EQ(state, "error");

        // Which command comes first depends on when weld_agent's welder
        // changed (a command that waited across the change answers -2, an
        // arc reading without a welder too); the line is the node's that
        // gave it, not the proxy's.
        const QRegularExpressionMatch ending
            = QRegularExpression(QStringLiteral("the program ended: error: .*weld_agent (no longer drives|answered 1 "
                                                "\\(it drives no welder\\)|answered -2|cannot tell whether the arc "
                                                "burns: it answered getArcSuccessful\\(\\) with -2).* \\(line (\\d+), "
                                                "(Weldstart_0|Linear_[01]|BindPoint_[01]|Circular_0|Exit_0)\\) after"))
                  .match(err);
        ASSERT_TRUE(ending.hasMatch()) << err.toStdString();
        const QString line = scriptLines.value(ending.captured(2).toInt() - 1);
        EXPECT_TRUE(line.contains(QStringLiteral("weld_rpc_service."))) << line.toStdString();
    }
}

// weld_agent is given a machine it knows no welder for while the run's seam
// burns (a seam of minutes): it switches the welder off and drives none from
// then on, and its arc reading says that there is no arc to read. The run's
// arc detection ends the run at once, at its line of the seam's node, with
// arc, gas and wire off, saying that the welder was changed. Before,
// weld_agent read the arc of no welder as burning, and the robot went on
// along the seam without an arc until the seam's next welder command.
TEST_F(PendantRunOnController, ARunWhoseWeldAgentDrivesNoWelderAnyMoreEndsAtItsArcReading)
{
    const QString installation = slowSeamInstallation(scratch.path());
    ASSERT_FALSE(installation.isEmpty());
    QProcess process;
    const QList<qint64> agents = runTheSeamUntilTheArcBurns(process, installation);
    ASSERT_FALSE(agents.isEmpty());
    EXPECT_TRUE(deselectWeldAgentsWelder(5000)) << "weld_agent does not answer";
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        endWithin5s(agents);
        FAIL() << "the run went on along the seam without an arc";
    }
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("the program ended: error: the welder was changed mid-seam: "
                                                  "weld_agent no longer drives the welder the run began with \\(.*\\): "
                                                  "it drives no welder; its arc reading getArcSuccessful\\(\\) "
                                                  "answered (-2 \\(it drives no welder\\)|0) \\(line \\d+, "
                                                  "(Weldstart_0|Linear_[01]|BindPoint_[01]|Circular_0)\\) after"))
                    .match(err)
                    .hasMatch())
        << err.toStdString();
    const nlohmann::json modbus = sim.admin().modbus();
    for (const int coil : {kArcCoil, kGasCoil, kWireCoil})
        EXPECT_FALSE(coilOn(modbus, coil)) << "coil " << coil << " was left on: " << modbus.dump();
}

// weld_agent dies once the seam example's run has struck its arc: the next
// device call fails in the weld program's proxy, a function the weld root
// wrote for every node's command, and the run's end names the node whose
// line called it, at that line. Before, it named the proxy's line and the
// weld root ("(line 15, weld)").
TEST_F(PendantRunOnController, ACallThatFailsInTheProxyIsToldAtTheLineOfTheNodeThatGaveIt)
{
    QProcess process;
    const QList<qint64> agents = runTheSeamUntilTheArcBurns(process);
    ASSERT_FALSE(agents.isEmpty());
    for (const qint64 agent : agents)
        ::kill(pid_t(agent), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    for (const int coil : {kArcCoil, kGasCoil, kWireCoil})
        EXPECT_FALSE(coilOn(sim.admin().modbus(), coil)) << "coil " << coil << " was left on";
    const QRegularExpressionMatch ending
        = QRegularExpression(QStringLiteral("the program ended: error: [a-zA-Z]+: the device service at .* does not "
                                            "answer .* \\(line (\\d+), (Weldstart_0|Linear_[01]|BindPoint_[01]|"
                                            "Circular_0|Exit_0)\\) after"))
              .match(err);
    ASSERT_TRUE(ending.hasMatch()) << err.toStdString();
    const QString line = seamScript().value(ending.captured(1).toInt() - 1);
    EXPECT_TRUE(line.contains(QStringLiteral("weld_rpc_service."))) << line.toStdString();
}

TEST_F(PendantRunCommand, WithoutAControllerItSaysSo)
{
    const PendantOutput run = pendant({QStringLiteral("run"), QStringLiteral("--bundle"), QStringLiteral(FAKE_BUNDLE)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("the controller does not answer"))) << run.err.toStdString();
}

} // namespace
