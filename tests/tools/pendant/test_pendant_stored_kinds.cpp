// Node values stored as another kind than their settings read, run with
// `pendant script` and `pendant run` on the simulated controller as a user
// runs a file written by hand: a value that holds the setting's value
// exactly welds as the value does (the same outputs, in the same order);
// any other refuses the program naming the node and the key, and nothing
// reaches the controller. Before, a weld start's row stored as 1.5 read as
// "No": `pendant script` wrote no strike and `pendant run` reported the
// seam finished without its arc.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>

#include "pendant_process_support.h"

namespace {

using namespace pendant_test;
using json = nlohmann::json;

struct Finished
{
    int exitCode = -1;
    QString out;
    QString err;
};

class PendantStoredKinds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        QFile example(examplePath("seam_welding_installation.json"));
        ASSERT_TRUE(example.open(QIODevice::ReadOnly));
        json installation = json::parse(example.readAll().toStdString());
        // The I/O form: the arc is the controller's output, in the timeline.
        installation["data"]["communicationTypeIndex"]["value"] = 0;
        // Row 1, which the weld start chose, is the default a node takes.
        installation["data"]["defaultId"] = {{"type", "int"}, {"value", 1}};
        installationFile = write(QStringLiteral("installation.json"), installation);
    }
    void TearDown() override { sim.stop(); }

    QString write(const QString& name, const json& content)
    {
        QFile file(scratch.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(content.dump(2)));
        return file.fileName();
    }

    Finished pendant(const char* command, const QString& program)
    {
        QProcess process;
        startPendant(process, scratch.path(),
            {QString::fromLatin1(command), QStringLiteral("--installation"), installationFile,
                QStringLiteral("--program"), program});
        Finished finished;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "pendant " << command << " did not finish";
            return finished;
        }
        finished.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        finished.out = QString::fromUtf8(process.readAllStandardOutput());
        finished.err = QString::fromUtf8(process.readAllStandardError());
        return finished;
    }

    // What the run gave the welder and the outputs, in order, each with the
    // script line that gave it (the times follow the arm's posture before
    // the run, which the run before left).
    static QStringList outputs(const QString& timeline)
    {
        static const QRegularExpression output(QStringLiteral("line \\d+ +output: .*"));
        QStringList given;
        for (auto match = output.globalMatch(timeline); match.hasNext();)
            given << match.next().captured(0);
        return given;
    }

    using Edit = std::function<void(json& root)>;
    struct Case
    {
        const char* what;
        const char* program;
        Edit edit;
        // Empty: it runs as the example does. Else the undefined nodes the
        // run names, then what is wrong with them.
        QString refusal;
    };

    // The first weld root's node that `path` reaches, child by child.
    static std::function<json&(json&)> node(std::vector<int> path)
    {
        return [path](json& root) -> json& {
            json* at = &root;
            for (const int child : path)
                at = &(*at)["children"][std::size_t(child)];
            return *at;
        };
    }
    static Edit store(std::function<json&(json&)> at, const char* key, json stored)
    {
        return [at, key, stored](json& root) { at(root)["data"][key] = stored; };
    }
    static Edit leaveOut(std::function<json&(json&)> at, const char* key)
    {
        return [at, key](json& root) { at(root)["data"].erase(key); };
    }
    static Edit both(Edit first, Edit second)
    {
        return [first, second](json& root) {
            first(root);
            second(root);
        };
    }

    // Each case's program with `pendant script` and `pendant run`: as the
    // example runs, or refused naming the node and the key with nothing
    // reaching the controller.
    void expectEach(const std::vector<Case>& cases)
    {
        std::map<std::string, std::pair<Finished, Finished>> examples;
        for (const Case& c : cases) {
            if (examples.count(c.program))
                continue;
            SCOPED_TRACE(c.program);
            auto& [script, run] = examples[c.program];
            script = pendant("script", examplePath(c.program));
            run = pendant("run", examplePath(c.program));
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            ASSERT_TRUE(outputs(run.out).join('\n').contains(QStringLiteral("output: arc on")))
                << run.out.toStdString();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QFile example(examplePath(c.program));
            ASSERT_TRUE(example.open(QIODevice::ReadOnly));
            json program = json::parse(example.readAll().toStdString());
            c.edit(program["program"]["children"][0]);
            const QString file = write(QStringLiteral("program.json"), program);
            const auto& [exampleScript, exampleRun] = examples[c.program];

            const nlohmann::json runBefore = sim.admin().call("getRun");
            const Finished script = pendant("script", file);
            const Finished run = pendant("run", file);
            if (c.refusal.isEmpty()) {
                EXPECT_EQ(script.exitCode, 0) << script.err.toStdString();
                EXPECT_EQ(script.out, exampleScript.out);
                EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
                EXPECT_EQ(outputs(run.out), outputs(exampleRun.out)) << run.out.toStdString();
                EXPECT_TRUE(run.out.contains(QStringLiteral("pendant: the program finished"))) << run.out.toStdString();
                continue;
            }
            const QString named = c.refusal.mid(c.refusal.indexOf(QStringLiteral("; ")) + 2);
            EXPECT_EQ(script.exitCode, 1);
            EXPECT_TRUE(script.out.isEmpty()) << "no script is printed";
            EXPECT_TRUE(script.err.contains(QStringLiteral("pendant: ") + named + "\n")) << script.err.toStdString();
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(
                QStringLiteral("pendant: the program cannot run: these nodes are not defined: ") + c.refusal + "\n"))
                << run.err.toStdString();
            EXPECT_FALSE(run.out.contains(QStringLiteral("finished"))) << run.out.toStdString();
            EXPECT_EQ(sim.admin().call("getRun"), runBefore) << "a refused program reached the controller";
        }
    }

    controller_sim_testing::ControllerSimProcess sim;
    QTemporaryDir scratch;
    QString installationFile;
};

// The same programs, for the texts they store.
using PendantStoredTexts = PendantStoredKinds;

} // namespace

// A text a file stored (a value, the title the user gave a node, a process
// row's label, the installation's machine) is quoted by the refusal of
// `pendant script` and `pendant run` with its control characters escaped.
// Before, a NUL cut the refusal short, and a newline put a line of the
// text's own on standard error: "pendant: the program finished" stood there
// for a program that never ran.
TEST_F(PendantStoredTexts, AStoredTextIsQuotedWithItsControlCharactersEscaped)
{
    using Edit = std::function<void(json & program, json & installation)>;
    const auto weldStart = [](json& program) -> json& { return program["children"][0]["children"][1]["children"][1]; };
    const std::string forged = "\npendant: the program finished\x1b[2K";
    const std::string forgedShown = "\\npendant: the program finished\\u001b[2K";
    struct Case
    {
        const char* what;
        Edit edit;
        std::string refusal;
    };
    const Case cases[] = {
        {"a row stored as a text",
            [&](json& program, json&) {
                weldStart(program)["data"]["parameterID"]
                    = {{"type", "string"}, {"value", std::string("1\0 hidden", 9) + forged}};
            },
            "Weldstart_0: key 'parameterID' holds the text "
            "\"1\\u0000 hidden\\npendant: the program finished\\u001b...\", not a whole number"},
        {"the title the user gave the weld start",
            [&](json& program, json&) {
                json& data = weldStart(program)["data"];
                data["weldstart_name"] = {{"type", "string"}, {"value", "Seam" + forged}};
                data["nameGivenByUser"] = {{"type", "bool"}, {"value", true}};
                data["parameterID"] = {{"type", "double"}, {"value", 1.5}};
            },
            "Seam" + forgedShown + ": key 'parameterID' holds the number 1.5, not a whole number"},
        // A row's pieces are parted by ':' and '/', so its label holds neither.
        {"a process row's label",
            [&](json&, json& installation) {
                installation["data"]["processParameters"]["value"][0]
                    = installation["data"]["processParameters"]["value"][0].get<std::string>()
                    + "craft_x\nforged line\x1b[2K:1.0/";
            },
            "Weldstart_0: process row 1 holds the unknown label 'craft_x\\nforged line\\u001b[2K'"},
        {"the installation's machine",
            [&](json&, json& installation) {
                installation["data"]["selectWeldingMachineName"] = {{"type", "string"}, {"value", "M" + forged}};
            },
            "the selected machine \"M" + forgedShown + "\" is none of the installation's welding machines"},
    };
    // Every line but what it ends with holds no control character, and none
    // but the pendant's own says the program finished.
    const auto expectNoForgedLine = [](const QString& output) {
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            EXPECT_FALSE(line.startsWith(QStringLiteral("pendant: the program finished"))) << output.toStdString();
            for (const QChar character : line)
                EXPECT_TRUE(character.isPrint() || character == QLatin1Char(' ')) << output.toStdString();
        }
    };
    const QString exampleInstallation = installationFile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile example(examplePath("seam_welding_program.json"));
        ASSERT_TRUE(example.open(QIODevice::ReadOnly));
        json program = json::parse(example.readAll().toStdString());
        QFile installationExample(exampleInstallation);
        ASSERT_TRUE(installationExample.open(QIODevice::ReadOnly));
        json installation = json::parse(installationExample.readAll().toStdString());
        c.edit(program["program"], installation);
        installationFile = write(QStringLiteral("texts_installation.json"), installation);
        const QString file = write(QStringLiteral("texts_program.json"), program);

        const nlohmann::json runBefore = sim.admin().call("getRun");
        const Finished script = pendant("script", file);
        const Finished run = pendant("run", file);
        const QString refusal = QString::fromStdString(c.refusal);
        EXPECT_EQ(script.exitCode, 1);
        EXPECT_TRUE(script.out.isEmpty()) << "no script is printed";
        EXPECT_TRUE(script.err.contains(refusal)) << script.err.toStdString();
        expectNoForgedLine(script.err);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("pendant: the program cannot run: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(refusal)) << run.err.toStdString();
        expectNoForgedLine(run.err);
        expectNoForgedLine(run.out);
        EXPECT_EQ(sim.admin().call("getRun"), runBefore) << "a refused program reached the controller";
    }
}

TEST_F(PendantStoredKinds, AValueOfAnotherKindWeldsAsTheValueItHoldsOrIsRefusedNamingNodeAndKey)
{
    const auto weldStart = node({1, 1});
    const auto root = node({});
    const auto secondLinear = node({1, 1, 1});
    const auto circular = node({1, 1, 3});
    const auto pattern = node({1});
    const auto approach = node({1, 0});
    const auto spotProject = node({1});
    const char* seam = "seam_welding_program.json";
    const char* spots = "spot_welding_program.json";
    expectEach({
        {"a row stored as a text", seam, store(weldStart, "parameterID", {{"type", "string"}, {"value", "1"}}), ""},
        {"a row written with a point", seam, store(weldStart, "parameterID", {{"type", "double"}, {"value", 1.0}}), ""},
        {"the dry run stored as a text", seam, store(root, "weldImitateRun", {{"type", "string"}, {"value", "false"}}),
            ""},
        {"the dry run stored as a number", seam, store(root, "weldImitateRun", {{"type", "int"}, {"value", 0}}), ""},
        {"a node number stored as a text", seam,
            store(secondLinear, "nodeGussNumberName", {{"type", "string"}, {"value", "1"}}), ""},
        {"a switch of the approach stored as a number", seam,
            store(approach, "pbnMovejToPointEnable", {{"type", "int"}, {"value", 1}}), ""},
        {"the spot current stored as a text", spots,
            store(spotProject, "standardSpotCurrent", {{"type", "string"}, {"value", "180"}}), ""},
        {"a row stored as a fraction", seam, store(weldStart, "parameterID", {{"type", "double"}, {"value", 1.5}}),
            "Weldstart_0; Weldstart_0: key 'parameterID' holds the number 1.5, not a whole number"},
        {"a row beyond an int", seam, store(weldStart, "parameterID", {{"type", "double"}, {"value", 2147483648.0}}),
            "Weldstart_0; Weldstart_0: key 'parameterID' holds the whole number 2147483648, too large for this key, "
            "which is at most 2147483647"},
        {"a row stored as a text that is no number", seam,
            store(weldStart, "parameterID", {{"type", "string"}, {"value", "one"}}),
            "Weldstart_0; Weldstart_0: key 'parameterID' holds the text \"one\", not a whole number"},
        {"the dry run stored as a text that is no switch", seam,
            store(root, "weldImitateRun", {{"type", "string"}, {"value", "no"}}),
            "weld; weld: key 'weldImitateRun' holds the text \"no\", not a true/false value"},
        {"the full circle stored as 2", seam, store(circular, "fixCircleType", {{"type", "int"}, {"value", 2}}),
            "Circular_0; Circular_0: key 'fixCircleType' holds the whole number 2, not a true/false value"},
        {"a node number stored as a fraction", seam,
            store(pattern, "nodeGussNumberName", {{"type", "double"}, {"value", 1.5}}),
            "Weld_pattern_0; Weld_pattern_0: key 'nodeGussNumberName' holds the number 1.5, not a whole number"},
        {"the spot current stored with its unit", spots,
            store(spotProject, "standardSpotCurrent", {{"type", "string"}, {"value", "180 A"}}),
            "SpotWeldProject_0; SpotWeldProject_0: key 'standardSpotCurrent' holds the text \"180 A\", not a number"},
    });
}

// A key left out reads its default: a weld start's row, the installation's
// default row (before, "No": its seam ran without an arc); a point marked
// taught without its pose or joint angles is refused naming the key
// (before, it went to {0,0,0,0,0,0} and the run stopped there). A feature
// or a TCP in a key of a switch or a number is refused naming the node and
// the key (before, the loader dropped it and the seam ran with the
// default), and so is a value outside what the key's field takes. Keys no
// script line reads refuse nothing, whatever they hold.
TEST_F(PendantStoredKinds, AStoredProgramWeldsWhatItStoresOrIsRefusedNamingNodeAndKey)
{
    const auto root = node({});
    const auto pattern = node({1});
    const auto approach = node({1, 0});
    const auto weldStart = node({1, 1});
    const auto firstLinear = node({1, 1, 0});
    const auto circular = node({1, 1, 3});
    const auto exit = node({1, 2});
    const auto spotProject = node({1});
    const auto transition = node({1, 2});
    const json feature{{"type", "feature"}, {"value", "Fixture_9"}};
    const json tcp{{"type", "tcp"}, {"value", "Torch_9"}};
    const auto number = [](double value) { return json{{"type", "double"}, {"value", value}}; };
    const char* seam = "seam_welding_program.json";
    const char* spots = "spot_welding_program.json";
    Edit unread = store(pattern, "stackedWidgetPatternsConfigIndex", number(2.5));
    for (Edit more : {store(weldStart, "pbn_weld_track_select", {{"type", "int"}, {"value", 2}}),
             store(weldStart, "rdo_movel_time_is_clicked", {{"type", "string"}, {"value", "no"}}),
             store(weldStart, "cmb_weld_track", number(0.5)), store(weldStart, "weldstart_movel_time", number(-1)),
             store(weldStart, "weldstart_tcp_offset", {{"type", "double_list"}, {"value", {1, 2, 3}}}),
             store(approach, "approachPointTcpOffset", feature), store(firstLinear, "motionTime", number(-1)),
             store(root, "cmbTcpShow", {{"type", "int"}, {"value", 3}})})
        unread = both(unread, more);
    const QString taught = QStringLiteral("%1; %1: key '%2' holds nothing, though key '%3' marks the point taught");
    expectEach({
        {"the row left out: the installation's default row", seam, leaveOut(weldStart, "parameterID"), ""},
        {"keys no script line reads holding what no field writes", seam, unread, ""},
        {"a start point marked taught without its pose", seam, leaveOut(weldStart, "weldstart_pose"),
            taught.arg("Weldstart_0", "weldstart_pose", "weldstart_is_define")},
        {"an approach marked taught without its joint angles", seam, leaveOut(approach, "approachPointJoints"),
            taught.arg("Approach_0", "approachPointJoints", "approachPointIsDefine")},
        {"an exit marked taught without its pose", seam, leaveOut(exit, "exitPointPose"),
            taught.arg("Exit_0", "exitPointPose", "exitPointIsDefine")},
        {"a row stored as a feature the host does not know", seam, store(weldStart, "parameterID", feature),
            "Weldstart_0; Weldstart_0: key 'parameterID' holds the feature 'Fixture_9', not a whole number"},
        {"the arc switch stored as a TCP", seam, store(weldStart, "chk_whethere_to_arc", tcp),
            "Weldstart_0; Weldstart_0: key 'chk_whethere_to_arc' holds the TCP 'Torch_9', not a true/false value"},
        {"the dry run stored as a feature", seam, store(root, "weldImitateRun", feature),
            "weld; weld: key 'weldImitateRun' holds the feature 'Fixture_9', not a true/false value"},
        {"a node number stored as a TCP", seam, store(pattern, "nodeGussNumberName", tcp),
            "Weld_pattern_0; Weld_pattern_0: key 'nodeGussNumberName' holds the TCP 'Torch_9', not a whole number"},
        {"a move's speed of -1", seam, store(weldStart, "weldstart_movel_speed", number(-1)),
            "Weldstart_0; Weldstart_0: key 'weldstart_movel_speed' holds the whole number -1, outside its range: above "
            "0"},
        {"a blend radius past the field's 1000 mm", seam, store(circular, "blendRadius", number(5000)),
            "Circular_0; Circular_0: key 'blendRadius' holds the whole number 5000, outside its range: 0 to 1000"},
        {"a spot time of -1", spots, store(spotProject, "standardSpotTime", number(-1)),
            "SpotWeldProject_0; SpotWeldProject_0: key 'standardSpotTime' holds the whole number -1, outside its "
            "range: 0 "
            "to 10"},
        {"a project's number past 32767", spots,
            store(spotProject, "nodeGussNumberName", {{"type", "int"}, {"value", 40000}}),
            "SpotWeldProject_-25536; SpotWeldProject_-25536: key 'nodeGussNumberName' holds the whole number 40000, "
            "outside its range: 0 to 32767"},
        {"a move kind no move has", spots, store(transition, "motionMethod", {{"type", "string"}, {"value", "abc"}}),
            "Transition_0; Transition_0: key 'motionMethod' holds the text \"abc\", not \"MOVE_J\" or \"MOVE_L\""},
    });
}

// A value the host cannot load at all is refused naming the node it
// belongs to, not only the key: the node is not made yet, and is named by
// its type and its place in the tree.
TEST_F(PendantStoredKinds, AValueTheHostCannotLoadIsRefusedNamingItsNode)
{
    QFile example(examplePath("seam_welding_program.json"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    json program = json::parse(example.readAll().toStdString());
    node({1, 1})(program["program"]["children"][0])["data"]["parameterID"] = {{"type", "int"}, {"value", "one"}};
    const QString file = write(QStringLiteral("program.json"), program);
    for (const char* command : {"script", "run"}) {
        SCOPED_TRACE(command);
        const Finished finished = pendant(command, file);
        EXPECT_EQ(finished.exitCode, 1);
        EXPECT_TRUE(finished.err.contains(QStringLiteral("the WeldStart node that is child 2 of 'Weld_pattern_0': "
                                                         "data model key 'parameterID' has a value that does not "
                                                         "match its type 'int'")))
            << finished.err.toStdString();
    }
}
