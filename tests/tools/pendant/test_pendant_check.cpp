// The check that a program's nodes are defined, as `pendant script` and a
// run make it, on a program of many woven seams. Each seam's weave is worked
// out once for the check and the script together: checked on its own, a
// seam works out its weld start's whole plan and its weave again, and a
// program of thousands of seams takes minutes instead of a second. A run
// still refuses what it refused before, undefined nodes first.

#include <QDir>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <velk_scope/host_program_node.h>

#include "controller_script_client.h"
#include "headless_commands.h"
#include "pendant_session.h"
#include "program_runner.h"
#include "support/message_collector.h"
#include "woven_seam_program.h"

namespace {

constexpr int kSeams = 40;

QString bundlePath()
{
    return QDir(QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"))).filePath(QStringLiteral("weld.so"));
}

// A loopback port nobody listens on: a run handed to it fails at the
// controller, after its check and its script.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

class PendantCheck : public ::testing::Test
{
protected:
    PendantCheck()
        : files(pendant_test::writeWovenSeamProgram(QStringLiteral(EXAMPLES_DIR), folder.path(), kSeams))
    {
        // The plug-in traces each weave path it works out.
        QLoggingCategory::setFilterRules(QStringLiteral("weld.debug=true"));
    }
    ~PendantCheck() override { QLoggingCategory::setFilterRules(QString()); }

    // A session with the woven program loaded, as the window holds it.
    void load(PendantSession& session)
    {
        session.load(bundlePath().toStdString());
        session.host().loadInstallation(files.installation.toStdString());
        session.host().loadProgram(files.program.toStdString());
    }

    // Starts the session's program towards a controller that is not there;
    // the error that ends the start.
    static std::string startRun(PendantSession& session)
    {
        const int port = closedPort();
        ControllerScriptClient nowhere(port, port, std::chrono::seconds(2));
        try {
            ProgramRunner::start(session.host(), nowhere, false);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "started";
    }

    // The weave paths worked out since the traces were last cleared.
    int weavesWorkedOut() const
    {
        const QStringList lines = traces.messages();
        return int(std::count_if(lines.begin(), lines.end(),
            [](const QString& line) { return line.startsWith(QStringLiteral("crescent step:")); }));
    }

    test_support::MessageCollector traces{[](QtMsgType type, const QString&) { return type == QtDebugMsg; }};
    QTemporaryDir folder;
    pendant_test::WovenSeamFiles files;
};

TEST_F(PendantCheck, ScriptAndRunWorkOutEachWovenSeamOnce)
{
    struct Way
    {
        const char* name;
        std::function<void()> check;
    };
    const Way ways[] = {
        {"pendant script",
            [this] {
                std::ostringstream out;
                std::ostringstream err;
                EXPECT_EQ(HeadlessCommands(out, err).printScript(bundlePath(), files.installation, files.program), 0);
                EXPECT_EQ(err.str(), "") << "every seam is defined";
                EXPECT_NE(out.str().find("Linear_39_end_p"), std::string::npos);
            }},
        {"a run",
            [this] {
                PendantSession session;
                load(session);
                traces.clear();
                const std::string error = startRun(session);
                EXPECT_EQ(error.find("not defined"), std::string::npos) << error;
                EXPECT_NE(error, "started");
            }},
    };
    for (const Way& way : ways) {
        traces.clear();
        way.check();
        EXPECT_EQ(weavesWorkedOut(), kSeams) << way.name;
    }
}

TEST_F(PendantCheck, ARunNamesItsUndefinedNodesBeforeAScriptItCannotWrite)
{
    struct Case
    {
        const char* name;
        bool untaughtSeam;
        bool rowWeldAgentCannotTake;
        const char* refusal;
    };
    const Case cases[] = {
        {"an untaught seam", true, false, "these nodes are not defined: Linear_3"},
        {"a row weld_agent cannot take", false, true, "craft_voltage"},
        {"both", true, true, "these nodes are not defined: Linear_3"},
    };
    for (const Case& c : cases) {
        PendantSession session;
        load(session);
        auto& host = session.host();
        if (c.untaughtSeam) {
            const auto weldStart
                = host.programModel()->getRootTreeNode()->getChildren().at(0)->getChildren().at(1)->getChildren().at(1);
            const auto seam = std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(
                weldStart->getChildren().at(3)->getProgramNode());
            ASSERT_TRUE(seam);
            seam->dataModel()->set("nodeIsDefine", false);
        }
        if (c.rowWeldAgentCannotTake) {
            const auto model = host.installationDataModel();
            auto rows = model->get("processParameters", std::vector<std::string>{});
            ASSERT_EQ(rows.size(), 1u);
            const std::string voltage = "craft_voltage:24.000000/";
            const std::size_t at = rows[0].find(voltage);
            ASSERT_NE(at, std::string::npos) << rows[0];
            rows[0].replace(at, voltage.size(), "craft_voltage:53.000000/");
            model->set("processParameters", rows);
            model->set("communicationTypeIndex", 1);
        }
        const std::string error = startRun(session);
        EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace
