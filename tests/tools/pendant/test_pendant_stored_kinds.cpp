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
    using Edit = std::function<void(json & root)>;
    const auto weldStart = [](json& root) -> json& { return root["children"][1]["children"][1]; };
    const auto store = [](std::function<json&(json&)> node, const char* key, json stored) -> Edit {
        return [node, key, stored](json& root) { node(root)["data"][key] = stored; };
    };
    const auto root = [](json& root) -> json& { return root; };
    const auto secondLinear = [&](json& root) -> json& { return weldStart(root)["children"][1]; };
    const auto circular = [&](json& root) -> json& { return weldStart(root)["children"][3]; };
    const auto pattern = [](json& root) -> json& { return root["children"][1]; };
    const auto approach = [](json& root) -> json& { return root["children"][1]["children"][0]; };
    const auto spotProject = [](json& root) -> json& { return root["children"][1]; };
    struct Case
    {
        const char* what;
        const char* program;
        Edit edit;
        // Empty: it runs as the example does.
        QString refusal;
    };
    const char* seam = "seam_welding_program.json";
    const char* spots = "spot_welding_program.json";
    const Case cases[] = {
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
    };
    std::map<std::string, std::pair<Finished, Finished>> examples;
    for (const char* program : {seam, spots}) {
        SCOPED_TRACE(program);
        auto& [script, run] = examples[program];
        script = pendant("script", examplePath(program));
        run = pendant("run", examplePath(program));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ASSERT_TRUE(outputs(run.out).join('\n').contains(QStringLiteral("output: arc on"))) << run.out.toStdString();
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
