// Stored programs that would load but write a script that does not run are
// refused on loading, naming the file and the key; the program loaded before
// stays.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <velk_scope/host_file_error.h>
#include <velk_scope/stored_feature.h>

#include "spot/spot_test_host.h"
#include "support/message_collector.h"

using namespace spot_test;
using json = nlohmann::json;

namespace {

json exampleProgram()
{
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    QFile file(QFileInfo(source).dir().filePath(QStringLiteral("../../../examples/spot_welding_program.json")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return json::parse(file.readAll().toStdString());
}

// The first spot point of the example's spot-weld project.
json& firstSpot(json& program)
{
    return program["program"]["children"][0]["children"][1]["children"][0];
}

class StoredProgramRefusals : public ::testing::Test
{
protected:
    // Saves the current installation changed by `edit`, loads it, and answers
    // the refusal ("" when it loaded); warnings are collected meanwhile.
    std::string loadInstallation(const std::function<void(json&)>& edit)
    {
        path = dir.filePath(QStringLiteral("installation.json")).toStdString();
        host.host.saveInstallation(path);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        json installation = json::parse(file.readAll().toStdString());
        file.close();
        edit(installation["data"]);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(installation.dump(2)));
        file.close();
        test_support::MessageCollector collector(test_support::MessageCollector::warnings());
        std::string why;
        try {
            host.host.loadInstallation(path);
        } catch (const HostFileError& error) {
            why = error.what();
        }
        warnings = collector.messages();
        return why;
    }

    // Saves the example changed by `edit`, loads it, and answers the refusal
    // ("" when it loaded).
    std::string load(const std::function<void(json&)>& edit)
    {
        json program = exampleProgram();
        edit(program);
        path = dir.filePath(QStringLiteral("program.json")).toStdString();
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(program.dump(2)));
        file.close();
        try {
            host.host.loadProgram(path);
        } catch (const HostFileError& error) {
            return error.what();
        }
        return std::string();
    }

    SpotHost host{true};
    QTemporaryDir dir;
    std::string path;
    // Those of the last installation loaded.
    QStringList warnings;
};

} // namespace

TEST_F(StoredProgramRefusals, TheExampleLoads)
{
    EXPECT_EQ(load([](json&) {}), "");
}

// A node number goes into script variable names: a minus sign or a number
// past the 16-bit key would break the script.
TEST_F(StoredProgramRefusals, NodeNumberOutsideZeroTo32767IsRefused)
{
    for (const int number : {-1, 32768, 40000}) {
        SCOPED_TRACE(number);
        const std::string why = load([number](json& p) {
            firstSpot(p)["data"]["nodeGussNumberName"] = {{"type", "int"}, {"value", number}};
        });
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_NE(why.find("'nodeGussNumberName'"), std::string::npos) << why;
        EXPECT_NE(why.find(std::to_string(number)), std::string::npos) << why;
    }
    EXPECT_EQ(load([](json& p) {
        firstSpot(p)["data"]["nodeGussNumberName"] = {{"type", "int"}, {"value", 32767}};
    }),
        "");
}

// The root's feature is written into the script by its name: a name the
// script cannot use ("end" is a word of the language, "9abc" starts with a
// digit) would not compile. The program opens all the same, its root not
// defined (the run refuses it) until the user picks another feature.
TEST_F(StoredProgramRefusals, FeatureWhoseNameIsNoScriptNameOpensWithTheRootUndefined)
{
    const auto root = [this] {
        const auto node = host.host.programModel()->getRootTreeNode()->getChildren().at(0)->getProgramNode();
        return std::dynamic_pointer_cast<WeldProgramNodeContribution>(node->getProgramNodeContribution());
    };
    host.host.featureModel()->addFeature(
        std::make_shared<StoredFeature>("Plane_1", std::vector<double>{0.1, 0, 0, 0, 0, 0}));
    for (const char* name : {"end", "9abc", "Plane_1"}) {
        SCOPED_TRACE(name);
        host.host.featureModel()->addFeature(
            std::make_shared<StoredFeature>(name, std::vector<double>{0.1, 0, 0, 0, 0, 0}));
        test_support::MessageCollector collector(test_support::MessageCollector::warnings());
        const std::string why = load([name](json& p) {
            auto& data = p["program"]["children"][0]["data"];
            data["selectFeature"] = {{"type", "feature"}, {"value", name}};
            data["cmbFeatureShow"] = {{"type", "string"}, {"value", name}};
        });
        warnings = collector.messages();
        ASSERT_EQ(why, "");
        ASSERT_TRUE(root());
        if (std::string(name) == "Plane_1") {
            EXPECT_TRUE(root()->isDefined());
            continue;
        }
        EXPECT_FALSE(root()->isDefined());
        EXPECT_EQ(warnings.filter(QStringLiteral("'selectFeature'")).filter(QString::fromLatin1(name)).size(), 1)
            << warnings.join('\n').toStdString();
        root()->setFeatureSelection(QStringLiteral("Plane_1"));
        EXPECT_TRUE(root()->isDefined()) << "another feature chosen";
    }
}

// A value stored as another kind than its setting reads is not silently
// replaced by the default: the user is told which key. Where the default
// would drive the welder otherwise, the installation is refused instead. A
// whole number written with a point, or as a text, is the whole number.
TEST_F(StoredProgramRefusals, ValueOfTheWrongKindIsAWarningNamingTheKey)
{
    EXPECT_EQ(loadInstallation([](json& data) {
        data["buttonIoTypeIndex"] = {{"type", "string"}, {"value", "one"}};
    }),
        "");
    EXPECT_EQ(warnings.filter(QStringLiteral("'buttonIoTypeIndex'")).size(), 1) << warnings.join('\n').toStdString();
    const std::string refused = loadInstallation([](json& data) {
        data["communicationTypeIndex"] = {{"type", "double"}, {"value", 1.5}};
    });
    EXPECT_NE(refused.find("installation key 'communicationTypeIndex' holds the number 1.5"), std::string::npos)
        << refused;
    EXPECT_EQ(loadInstallation([](json& data) {
        data["buttonIoTypeIndex"] = {{"type", "double"}, {"value", 1.0}};
        data["communicationTypeIndex"] = {{"type", "string"}, {"value", "1"}};
    }),
        "");
    EXPECT_TRUE(warnings.filter(QStringLiteral("stored key")).isEmpty()) << warnings.join('\n').toStdString();

    EXPECT_EQ(loadInstallation([](json& data) {
        data["buttonIoTypeIndex"] = {{"type", "int"}, {"value", 1}};
        data["communicationTypeIndex"] = {{"type", "int"}, {"value", 1}};
    }),
        "");
    EXPECT_TRUE(warnings.filter(QStringLiteral("stored key")).isEmpty()) << warnings.join('\n').toStdString();
}

// A refused installation is refused with one reason: no setting has warned
// before it that it reads its default in the stored value's place (it
// reads none). Before, a default row stored as 2147483648.0 was said not to
// hold a whole number, then refused for holding the whole number 2147483648.
TEST_F(StoredProgramRefusals, ARefusedInstallationIsToldOnceAndAsWhatItHolds)
{
    struct Case
    {
        const char* key;
        json stored;
        const char* refusal; // what the refusal says the key holds
    };
    const Case cases[] = {
        {"defaultId", {{"type", "double"}, {"value", 2147483648.0}},
            "installation key 'defaultId' holds the whole number 2147483648, too large for a row id, which is at "
            "most 2147483647"},
        {"communicationTypeIndex", {{"type", "double"}, {"value", 1.5}},
            "installation key 'communicationTypeIndex' holds the number 1.5, not a whole number"},
        {"selectWeldingMachineName", {{"type", "int"}, {"value", 3}},
            "installation key 'selectWeldingMachineName' holds the whole number 3, not a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string refused = loadInstallation([&c](json& data) { data[c.key] = c.stored; });
        EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
        EXPECT_TRUE(warnings.filter(QStringLiteral("stored key")).isEmpty()) << warnings.join('\n').toStdString();
    }
}

// A current with a fraction of an ampere is no fault of the file: the
// controller's analog output commands it as it is, a laser never uses it.
// Only weld_agent takes whole amperes: the script through it is refused,
// naming the node that keeps the current and its key.
TEST_F(StoredProgramRefusals, FractionalCurrentLoadsAndIsRefusedOnlyWhereItGoesToWeldAgent)
{
    struct Case
    {
        const char* what;
        std::function<void(json&)> edit;
        const char* refusal;
    };
    const Case cases[] = {
        {"a spot's own current",
            [](json& p) {
                firstSpot(p)["data"]["spotCurrent"] = {{"type", "double"}, {"value", 100.5}};
                firstSpot(p)["data"]["chkSpotStandardParamClicked"] = {{"type", "bool"}, {"value", false}};
            },
            "SpotPoint_0: key 'spotCurrent' holds the welding current 100.5 A: currents are set in whole amperes"},
        {"the project's standard current",
            [](json& p) {
                p["program"]["children"][0]["children"][1]["data"]["standardSpotCurrent"]
                    = {{"type", "double"}, {"value", 10.25}};
            },
            "SpotWeldProject_0: key 'standardSpotCurrent' holds the welding current 10.25 A: currents are set in whole "
            "amperes"},
    };
    const auto install = host.installation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(load(c.edit), "");
        install->communicationTypeIndex = 0;
        EXPECT_NO_THROW(host.host.generateScript());
        install->communicationTypeIndex = 1;
        try {
            host.host.generateScript();
            ADD_FAILURE() << "a script through weld_agent";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.refusal);
        }
        install->weldTypeIndex = 1;
        EXPECT_NO_THROW(host.host.generateScript()) << "a laser never uses it";
        install->weldTypeIndex = 0;
    }
}

TEST_F(StoredProgramRefusals, FractionalCurrentInTheInstallationLoads)
{
    const std::string row = "ID:1.000000/plate_thickness:0.000000/craft_speed:20.000000/craft_current:180.500000/"
                            "craft_voltage:24.000000/craft_weave:0.000000/craft_frequency:2.000000/"
                            "craft_amplitude:2.000000/craft_standing_time:0.000000/craft_hold_distance:0.000000/"
                            "craft_angle:0.000000/craft_direction:0.000000/craft_off_voltage:18.000000/"
                            "craft_off_current:90.000000/craft_arc_extinguishing_time:0.500000/";
    EXPECT_EQ(loadInstallation([&row](json& data) {
        data["processParameters"] = {{"type", "string_list"}, {"value", {row}}};
    }),
        "");
    EXPECT_EQ(loadInstallation([](json& data) {
        data["giveCurrentParam"] = {{"type", "double"}, {"value", 150.5}};
    }),
        "");
}

// The default row may name a row the installation does not hold (one
// deleted, or one of the other welding type's table, which shares the key):
// the installation loads, keeps the key as stored and says so, naming it
// and the table.
TEST_F(StoredProgramRefusals, ADefaultRowTheInstallationDoesNotHoldLoadsWithAWarningNamingTheKey)
{
    for (const int id : {5, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(loadInstallation([id](json& data) { data["defaultId"] = {{"type", "int"}, {"value", id}}; }), "");
        const QStringList named = warnings.filter(
            QStringLiteral("installation key 'defaultId' names process row 5, which the arc table does not hold"));
        EXPECT_EQ(named.size(), id == 5 ? 1 : 0) << warnings.join('\n').toStdString();
        EXPECT_EQ(int(host.installation()->defaultId), id);
    }
}
