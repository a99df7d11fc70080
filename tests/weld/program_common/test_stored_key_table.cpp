// The table of every program node type's stored keys in
// src/weld/program_common/stored_keys.md is the one the nodes' settings
// declare: each key with its kind, its default, the range it takes and
// whether a script line reads it. A setting changed in the code and not in
// the table (or the other way round) fails here, naming the first row that
// differs. To write the table anew from the code:
//   WELD_WRITE_STORED_KEY_TABLE=1 build/tests/weld_program_common_test_stored_key_table

#include <QFile>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>
#include <velk_scope/host_program_node.h>

#include "foundation/node_data_model.h"
#include "program_common/checked_stored_values.h"
#include "spot/spot_test_host.h"

using namespace spot_test;

namespace {

const char* const kTablePath = WELD_SOURCES_DIR "/program_common/stored_keys.md";
const char* const kBegin = "<!-- the table below is written from the nodes' settings -->";
const char* const kEnd = "<!-- end of the table -->";

struct NodeType
{
    std::string title;
    std::string serviceTypeName;
};

template <class Service>
NodeType nodeType(const char* title)
{
    return {title, serviceTypeName<Service>()};
}

// In the order a seam-welding program holds them, then the rest.
std::vector<NodeType> nodeTypes()
{
    return {nodeType<WeldProgramNodeService>("weld program root"), nodeType<InitialProgramNodeService>("safe point"),
        nodeType<WeldPatternsProgramNodeService>("weld pattern"), nodeType<ApproachProgramNodeService>("approach"),
        nodeType<WeldStartProgramNodeService>("weld start"), nodeType<LinearProgramNodeService>("linear seam"),
        nodeType<CircularProgramNodeService>("circular seam"), nodeType<BindProgramNodeService>("bind point"),
        nodeType<ExitProgramNodeService>("exit"), nodeType<MultiWeldProgramNodeService>("multi-layer weld"),
        nodeType<WeldParametersProgramNodeService>("weld parameters"),
        nodeType<IntersectionLineProgramNodeService>("intersection line"),
        nodeType<TransitionProgramNodeService>("transition"),
        nodeType<SpotWeldProjectProgramNodeService>("spot-weld project"), nodeType<SpotProgramNodeService>("spot")};
}

std::string cell(std::string text)
{
    std::string escaped;
    for (const char c : text)
        escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return escaped;
}

// The table of the keys the settings of a node of each type declare.
std::string tableFromTheCode()
{
    SpotHost host;
    std::ostringstream table;
    table << "| node | key | kind | default | range | a script line reads it |\n"
          << "| --- | --- | --- | --- | --- | --- |\n";
    for (const NodeType& type : nodeTypes()) {
        const auto made
            = host.host.programModel()->getProgramNodeFactory()->createUserProgramNode(type.serviceTypeName);
        const auto* checked = dynamic_cast<const CheckedStoredValues*>(made->getProgramNodeContribution().get());
        EXPECT_TRUE(checked) << type.title;
        if (!checked)
            continue;
        for (const auto& declared : checked->storedValues().declaredKeys()) {
            table << "| " << type.title << " | `" << declared.key << "` | "
                  << tesk::velk_scope::SettingKind::name(declared.kind) << " | " << cell(declared.defaultValue) << " | "
                  << cell(declared.rule.range()) << " | "
                  << (declared.rule.readByScript() ? "yes" : "no: refuses nothing") << " |\n";
        }
    }
    return table.str();
}

} // namespace

TEST(StoredKeyTable, TheReadmeHoldsTheKeysTheNodesDeclare)
{
    QFile file(QString::fromUtf8(kTablePath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kTablePath;
    const std::string text = file.readAll().toStdString();
    file.close();
    const std::size_t begin = text.find(kBegin);
    const std::size_t end = text.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << "the table's opening mark";
    ASSERT_NE(end, std::string::npos) << "the table's closing mark";
    const std::size_t from = begin + std::string(kBegin).size() + 1;
    const std::string inTheReadme = text.substr(from, end - from);
    const std::string fromTheCode = tableFromTheCode();

    if (std::getenv("WELD_WRITE_STORED_KEY_TABLE")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(text.substr(0, from) + fromTheCode + text.substr(end)));
        return;
    }
    std::istringstream readme(inTheReadme);
    std::istringstream code(fromTheCode);
    std::string readmeRow;
    std::string codeRow;
    int row = 0;
    while (true) {
        const bool moreReadme = bool(std::getline(readme, readmeRow));
        const bool moreCode = bool(std::getline(code, codeRow));
        ++row;
        if (!moreReadme && !moreCode)
            break;
        ASSERT_EQ(moreReadme ? readmeRow : "(no row)", moreCode ? codeRow : "(no row)")
            << "row " << row << " of the table in " << kTablePath
            << " differs from what the nodes' settings declare; WELD_WRITE_STORED_KEY_TABLE=1 writes it anew";
    }
}

// A node made new holds nothing its settings cannot take, and each key's
// default, stored, is inside its own range: a key left out never reads a
// value that would be refused if it were stored.
TEST(StoredKeyTable, EveryDefaultIsInsideItsOwnRange)
{
    SpotHost host;
    for (const NodeType& type : nodeTypes()) {
        SCOPED_TRACE(type.title);
        const auto made
            = host.host.programModel()->getProgramNodeFactory()->createUserProgramNode(type.serviceTypeName);
        const auto* checked = dynamic_cast<const CheckedStoredValues*>(made->getProgramNodeContribution().get());
        ASSERT_TRUE(checked);
        const auto& stored = checked->storedValues();
        EXPECT_TRUE(stored.storedProblems().empty()) << stored.storedProblems().front().what;
        const auto model = std::dynamic_pointer_cast<HostProgramNode>(made)->dataModel();
        for (const auto& declared : stored.declaredKeys())
            declared.storeDefault(*model);
        for (const auto& problem : stored.storedProblems())
            ADD_FAILURE() << problem.what;
    }
}
