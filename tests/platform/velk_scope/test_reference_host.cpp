// Saving and loading programs and installations, and the host's lookups.

#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <velk_scope/host_file_error.h>

#include "host_fixture.h"

namespace velk_scope_test {
namespace {

using Strings = std::vector<std::string>;

// Keeps the model and the creation type it was made with, so a test can tell a new installation
// from a loaded one and read its stored values back. Its single script line lets a test see from
// the generated script which installation the host is using.
class CountingInstallation : public InstallationNodeContribution
{
public:
    CountingInstallation(std::shared_ptr<DataModel> model, InstallationCreationContext::NodeCreationType type)
        : model(std::move(model))
        , creationType(type)
    { }
    void openView() override { }
    void closeView() override { }
    void generateScript(std::shared_ptr<ScriptWriter> writer) override
    {
        // A key that was never stored falls back to 0, so an untouched installation writes "local
        // repeat_times = 0".
        writer->appendLine("local repeat_times = " + std::to_string(model->get("repeatTimesParam", 0)));
    }
    std::shared_ptr<DataModel> model;
    InstallationCreationContext::NodeCreationType creationType;
};

class InstallationService : public InstallationNodeService
{
public:
    std::string getTitle() override { return "weld"; }
    std::string getIcon() override { return "icon:node-planes.png"; }
    void configureContribution(std::shared_ptr<InstallationContributionConfiguration>) override { }
    std::shared_ptr<InstallationNodeView> createView(std::shared_ptr<ViewApiProvider>) override { return nullptr; }
    // The model is read before anything is built, so a negative value ends in an exception and no
    // contribution exists. A missing key counts as 0 and passes. The tests expect the exception's
    // text to come out of loadInstallation() inside a HostFileError.
    std::shared_ptr<InstallationNodeContribution> createInstallationNode(std::shared_ptr<InstallationApiProvider>,
        std::shared_ptr<InstallationNodeView>, std::shared_ptr<DataModel> model,
        std::shared_ptr<InstallationCreationContext> context) override
    {
        // An installation refuses a stored value it cannot use.
        if (model->get("repeatTimesParam", 0) < 0)
            throw std::invalid_argument("installation key 'repeatTimesParam' is negative");
        return std::make_shared<CountingInstallation>(model, context->getNodeCreationType());
    }
};

class ReferenceHostTest : public HostFixture
{
protected:
    // The key the service is registered under. Installation files name it as their "type", so the
    // JSON texts in the tests below must spell it the same way.
    static constexpr const char* kInstallation = "21InstallationService";

    // Registering the service makes no installation yet: until a test creates or loads one, the
    // lookup gives nullptr and scripts hold only the program's lines.
    ReferenceHostTest() { host.setInstallationNodeService(kInstallation, std::make_shared<InstallationService>()); }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the host reads it.
    void writeFile(const std::string& file, const std::string& text) const { std::ofstream(file) << text; }
    // Gives null for a contribution of another class. Callers use the result unchecked, so pass
    // only nodes made by the fixture's own services.
    std::shared_ptr<TestNode> contributionOf(const std::shared_ptr<TreeNode>& node) const
    {
        return std::dynamic_pointer_cast<TestNode>(node->getProgramNode()->getProgramNodeContribution());
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's files; the
    // directory and its content go when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(ReferenceHostTest, ProgramRoundTripKeepsTreeTypesDataFoldersAndSuppression)
{
    // A Grand node brings default children when it is added: Parent_0 with Leaf_0 and Leaf_1. They
    // are part of what the file has to bring back.
    auto grandTree = root()->addChild(make(kGrand));
    auto folder = factory()->createFolderNode();
    folder->setFolderName("Bind points");
    auto folderTree = root()->addChild(folder);
    auto leafTree = folderTree->addChild(make(kLeaf));
    leafTree->setSuppressed(true);
    // Values such as 0.1 have no exact binary form, and the loaded vector is compared for exact
    // equality, so the file must carry enough digits to give the same doubles back.
    contributionOf(leafTree)->model()->set("pose", std::vector<double>{0.1, 0.2, 0.3, 0, 0, 3.14159});
    contributionOf(leafTree)->model()->set("count", 3);
    // The whole script is compared again after the load, which covers order, nesting and
    // suppression at once, beyond the single properties checked in between.
    const std::string scriptBefore = host.generateScript();
    host.saveProgram(path("p.json"));

    host.newProgram();
    // With the program proven empty here, whatever is found after the load can only come from the
    // file.
    ASSERT_TRUE(root()->getChildren().empty());
    // Taken after newProgram(), so that the load alone accounts for the difference. One Parent
    // stands in the file; a second one would mean that the loaded Grand had made its default child
    // as well.
    const int parentsMade = parent->made;
    host.loadProgram(path("p.json"));

    ASSERT_EQ(titles(root()->getChildren()), Strings({"Grand_0", "<folder>"}));
    auto loadedGrand = root()->getChildren()[0];
    EXPECT_EQ(loadedGrand->getProgramNode()->getTypeName(), kGrand);
    EXPECT_EQ(contributionOf(loadedGrand)->creationType(), ProgramCreationContext::LOADED);
    // Loaded nodes make no default children: the ones from the file are all there is.
    EXPECT_EQ(parent->made, parentsMade + 1);
    // An ASSERT, because the next line indexes into this list.
    ASSERT_EQ(titles(loadedGrand->getChildren()), Strings({"Parent_0"}));
    EXPECT_EQ(titles(loadedGrand->getChildren()[0]->getChildren()), Strings({"Leaf_0", "Leaf_1"}));

    auto loadedFolder = std::dynamic_pointer_cast<FolderNode>(root()->getChildren()[1]->getProgramNode());
    ASSERT_TRUE(loadedFolder);
    EXPECT_EQ(loadedFolder->getFolderName(), "Bind points");
    auto loadedLeaf = root()->getChildren()[1]->getChildren().at(0);
    EXPECT_TRUE(loadedLeaf->isSuppressed());
    EXPECT_EQ(contributionOf(loadedLeaf)->model()->get("pose", std::vector<double>{}),
        (std::vector<double>{0.1, 0.2, 0.3, 0, 0, 3.14159}));
    EXPECT_EQ(contributionOf(loadedLeaf)->model()->get("count", 0), 3);
    EXPECT_EQ(host.generateScript(), scriptBefore);
    // Neither the load itself nor the edits made before it may be left on the undo stack.
    EXPECT_FALSE(host.undoStack()->canUndo());
}

// Each folder takes an object and a children array in the file, so a hundred of them come to about
// 200 JSON levels, below the 512 beyond which a load is refused.
TEST_F(ReferenceHostTest, FoldersNestedAHundredDeepRoundTrip)
{
    std::shared_ptr<TreeNode> tree = root();
    for (int level = 0; level < 100; ++level) {
        auto folder = factory()->createFolderNode();
        folder->setFolderName("level " + std::to_string(level));
        // Moving on to the new tree node makes each folder the child of the one before; adding to
        // root() would give a hundred siblings.
        tree = tree->addChild(folder);
    }
    // The leaf sits below the last folder, so its script line shows that the deepest level
    // survived.
    tree->addChild(make(kLeaf));
    const std::string scriptBefore = host.generateScript();
    host.saveProgram(path("p.json"));
    host.newProgram();
    host.loadProgram(path("p.json"));
    EXPECT_EQ(host.generateScript(), scriptBefore);
}

TEST_F(ReferenceHostTest, LoadedNodeFindsItsTreeNodeAndTheProgramBeingLoaded)
{
    root()->addChild(make(kLeaf));
    host.saveProgram(path("p.json"));
    // Loads over a program that still holds the original leaf, so a lookup tied to the replaced
    // tree would not give the new node.
    host.loadProgram(path("p.json"));
    auto loaded = root()->getChildren().at(0);
    auto contribution = contributionOf(loaded);
    // The question goes through the API the contribution received when the load created it, and
    // the answer must be the very same tree node object, not an equal one.
    EXPECT_EQ(contribution->api()->getProgramApi()->getProgramModel()->getTreeNode(contribution.get()), loaded);
}

// A program loaded whole is one change for whoever follows the tree (the
// pendant's window shows the whole tree again on each), loaded or refused;
// told for every node attached, a program of thousands of seams took
// minutes to open. Changes after it are told again as they come.
TEST_F(ReferenceHostTest, ALoadedProgramIsOneChangeForWhoeverFollowsTheTree)
{
    // The callback is set only further down, so these twenty additions are not counted.
    for (int i = 0; i < 20; ++i)
        root()->addChild(make(kLeaf));
    host.saveProgram(path("p.json"));
    // Two known leaves stand before the unknown type, so the refusal comes with part of the
    // program already described. That must not show as extra calls.
    writeFile(path("unknown.json"),
        R"({"format": "velk_scope-program", "version": 1, "program": {"children": [
                    {"type": "8LeafNode"}, {"type": "8LeafNode"}, {"type": "17NoSuchNodeService"}]}})");
    int told = 0;
    host.setProgramChangedCallback([&told] { ++told; });
    for (const std::string& file : {path("p.json"), path("unknown.json")}) {
        SCOPED_TRACE(file);
        told = 0;
        // Only the number of calls matters here, so a refusal is swallowed; another kind of
        // exception still fails the test.
        try {
            host.loadProgram(file);
        } catch (const HostFileError&) { }
        EXPECT_EQ(told, 1);
    }
    told = 0;
    root()->addChild(make(kLeaf));
    EXPECT_EQ(told, 1) << "a change after the load was not told";
    // The callback holds a reference to a local variable, while the host belongs to the fixture
    // and lives on after the test body. It has to be taken out before the variable is gone.
    host.setProgramChangedCallback(nullptr);
}

TEST_F(ReferenceHostTest, BadProgramFilesAreRefusedAndTheOldProgramStays)
{
    root()->addChild(make(kLeaf));
    writeFile(path("garbage.json"), "{ not json");
    writeFile(path("other.json"), R"({"format": "something-else", "version": 1})");
    // A known leaf precedes the unknown type: a load that built its nodes straight into the
    // current program would leave a second leaf there, which the check of the titles would show.
    writeFile(path("unknown.json"),
        R"({"format": "velk_scope-program", "version": 1, "program": {"children": [
                    {"type": "8LeafNode", "children": []}, {"type": "17NoSuchNodeService", "children": []}]}})");
    writeFile(path("badtree.json"), R"({"format": "velk_scope-program", "version": 1, "program": {"children": 3}})");
    // 50,000 nested folders.
    std::string deep = R"({"format": "velk_scope-program", "version": 1, "program": )";
    // Each pass opens an object and an array, so the text ends up about 100,000 JSON levels deep,
    // enough to exhaust the stack of a reader that recurses without a limit.
    for (int level = 0; level < 50000; ++level)
        deep += R"({"type": "folder", "children": [)";
    // Closes in reverse, the array and then its object. The last brace, added when the file is
    // written, closes the outermost object, so the depth is the only thing wrong with the text.
    for (int level = 0; level < 50000; ++level)
        deep += "]}";
    writeFile(path("deep.json"), deep + "}");
    // JSON allows a number no double holds.
    writeFile(path("huge.json"),
        R"({"format": "velk_scope-program", "version": 1, "program": {"children": [{"type": "8LeafNode",
                "data": {"endPose": {"type": "double_list", "value": [0.1, 0.2, -1e400, 0, 0, 0]}}}]}})");
    // A file may hold any character in a type or a key: a NUL, a newline or
    // an escape sequence quoted as it is would cut the message or forge a line.
    writeFile(path("controls.json"),
        R"({"format": "velk_scope-program", "version": 1, "program": {"children": [
                    {"type": "No\u0000Such\nhost: loaded\u001b[2K", "children": []}]}})");
    // The refusal is caused by the text "x" stored as an int; the key is there to be quoted in the
    // message. U+0085 is a control character outside ASCII, so escaping only those below a blank
    // would let it through.
    writeFile(path("controlkey.json"),
        R"({"format": "velk_scope-program", "version": 1, "program": {"children": [{"type": "8LeafNode",
                "data": {"end\nPose\u0085": {"type": "int", "value": "x"}}}]}})");

    // Pairs each file with a part of the message it must cause. The doubled backslashes expect the
    // visible characters \n in the message, where the parsed type holds a real line break. The
    // first file is never written.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {path("missing.json"), "does not exist"},
        {path("garbage.json"), "not valid JSON"},
        {path("other.json"), "not a program file"},
        {path("unknown.json"), "unknown program node type '17NoSuchNodeService'"},
        {path("badtree.json"), "children"},
        {path("deep.json"), "nested deeper than 512 levels"},
        {path("huge.json"), "data model key 'endPose' holds a number beyond the range of a double (-1e400)"},
        {path("controls.json"), "unknown program node type 'No\\u0000Such\\nhost: loaded\\u001b[2K'"},
        {path("controlkey.json"), "data model key 'end\\nPose\\u0085'"},
    };
    for (const auto& [file, cause] : cases) {
        SCOPED_TRACE(file);
        try {
            host.loadProgram(file);
            // Without this a load that went through would skip the message checks in the handler.
            ADD_FAILURE() << "loaded";
        } catch (const HostFileError& e) {
            EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        // Checked after each file, so that damage to the old program is reported under the file
        // that caused it.
        EXPECT_EQ(titles(root()->getChildren()), Strings({"Leaf_0"}));
        EXPECT_EQ(host.generateScript(), "-- Leaf_0\n");
    }
}

// A named pipe would hold the host until something writes to it, a device
// might give bytes without end: a file that is no regular file is refused
// before it is opened, as a folder is, naming it and what it is.
TEST_F(ReferenceHostTest, FilesThatAreNoRegularFilesAreRefusedAtOnce)
{
    const auto current = host.createInstallation();
    root()->addChild(make(kLeaf));
    // Nothing ever writes to this pipe, so a host that opened it for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(path("pipe.json").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket.json");
    // sun_path is a short fixed array. The strict comparison leaves room for the terminating NUL
    // that strcpy writes, and the ASSERT ends the test before the copy when the temporary
    // directory's path is too long.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's file. Nothing needs to listen on it, since only the
    // kind of file matters.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {path("pipe.json"), "file to open is a named pipe, not a regular file"},
        {socketPath, "file to open is a socket, not a regular file"},
        {"/dev/null", "file to open is a character device, not a regular file"},
        {dir.path().toStdString(), "file to open is a directory"},
    };
    for (const auto& [file, cause] : cases) {
        SCOPED_TRACE(file);
        for (const std::string what : {"program", "installation"}) {
            try {
                if (what == "program")
                    host.loadProgram(file);
                else
                    host.loadInstallation(file);
                ADD_FAILURE() << what << " loaded";
            } catch (const HostFileError& e) {
                // The whole message is compared, for instance "cannot read program file
                // '/dev/null': file to open is a character device, not a regular file". The two
                // loaders may differ in one word only.
                EXPECT_EQ(std::string(e.what()), "cannot read " + what + " file '" + file + "': " + cause);
            }
        }
        EXPECT_EQ(host.installationNode(), current);
        EXPECT_EQ(titles(root()->getChildren()), Strings({"Leaf_0"}));
    }
    ::close(listener);
}

TEST_F(ReferenceHostTest, InstallationRoundTripAndLookup)
{
    EXPECT_EQ(host.programApiProvider()->getProgramApi()->getInstallationNode(kInstallation), nullptr);
    auto created = std::dynamic_pointer_cast<CountingInstallation>(host.createInstallation());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->creationType, InstallationCreationContext::NEW);
    // 4 differs from the 0 that a missing key reads as, so finding it after the load proves that
    // it came from the file.
    created->model->set("repeatTimesParam", 4);
    host.saveInstallation(path("i.json"));

    host.loadInstallation(path("i.json"));
    auto loaded = std::dynamic_pointer_cast<CountingInstallation>(host.installationNode());
    ASSERT_TRUE(loaded);
    // A load makes a new contribution instead of refilling the old one. As the test still holds
    // the old one, its address cannot have been reused.
    EXPECT_NE(loaded, created);
    EXPECT_EQ(loaded->creationType, InstallationCreationContext::LOADED);
    EXPECT_EQ(loaded->model->get("repeatTimesParam", 0), 4);

    auto api = host.programApiProvider()->getProgramApi();
    EXPECT_EQ(api->getInstallationNode(kInstallation), loaded);
    // The type name has to match: the host does not hand out its one installation for another
    // name.
    EXPECT_EQ(api->getInstallationNode("27WeldInstallationNodeService"), nullptr);
    EXPECT_EQ(host.generateScript(), "local repeat_times = 4\n");
}

TEST_F(ReferenceHostTest, BadInstallationFilesKeepTheCurrentInstallation)
{
    auto current = host.createInstallation();
    writeFile(
        path("wrongtype.json"), R"({"format": "velk_scope-installation", "version": 1, "type": "5Other", "data": {}})");
    // The value of "k" is a bare number, where a stored value is an object with "type" and
    // "value", as in the files of the next test.
    writeFile(path("baddata.json"),
        R"({"format": "velk_scope-installation", "version": 1, "type": "21InstallationService", "data": {"k": 1}})");
    // The brackets are balanced, so the depth of 200,000 arrays is what gets this file refused.
    writeFile(path("deepdata.json"),
        R"({"format": "velk_scope-installation", "version": 1, "type": "21InstallationService", "data": {"k": )"
            + std::string(200000, '[') + std::string(200000, ']') + "}}");
    for (const auto& file : {path("none.json"), path("wrongtype.json"), path("baddata.json"), path("deepdata.json")}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(host.loadInstallation(file), HostFileError);
        // Compares the pointers: the same object must stay, not a new one with equal values.
        EXPECT_EQ(host.installationNode(), current);
    }
}

TEST_F(ReferenceHostTest, AnInstallationThatRefusesItsValuesLeavesTheOneBefore)
{
    auto current = std::dynamic_pointer_cast<CountingInstallation>(host.createInstallation());
    current->model->set("repeatTimesParam", 4);
    // The file is well formed and its value fits an int, so the refusal comes from the service
    // itself, while the new installation is being created.
    writeFile(path("refused.json"),
        R"({"format": "velk_scope-installation", "version": 1, "type": "21InstallationService",
                  "data": {"repeatTimesParam": {"type": "int", "value": -1}}})");
    // Cut to 32 bits this number would be 1316134911, a positive int the service would accept. The
    // range must therefore be checked before the value is narrowed.
    writeFile(path("wraps.json"),
        R"({"format": "velk_scope-installation", "version": 1, "type": "21InstallationService",
                  "data": {"repeatTimesParam": {"type": "int", "value": 9999999999999}}})");
    // The service never reads this key, so the refusal has to come from reading the data; the
    // largest double is about 1.8e308.
    writeFile(path("huge.json"),
        R"({"format": "velk_scope-installation", "version": 1, "type": "21InstallationService",
                  "data": {"manualCurrent": {"type": "double", "value": 1e400}}})");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {path("refused.json"), "installation key 'repeatTimesParam' is negative"},
        {path("wraps.json"), "data model key 'repeatTimesParam' holds a whole number outside the range of an int"},
        {path("huge.json"), "data model key 'manualCurrent' holds a number beyond the range of a double (1e400)"},
    };
    for (const auto& [file, cause] : cases) {
        SCOPED_TRACE(file);
        try {
            host.loadInstallation(file);
            ADD_FAILURE() << "loaded";
        } catch (const HostFileError& e) {
            EXPECT_NE(std::string(e.what()).find("installation file '" + file + "'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
        }
        ASSERT_TRUE(host.installationNode());
        EXPECT_EQ(host.generateScript(), "local repeat_times = 4\n") << "the installation before is back";
    }
}

TEST_F(ReferenceHostTest, NodeTypesReportTheirServicesConfiguration)
{
    // Only the leaf service is changed, so the loop expects false for kLeaf and true for the other
    // two types. One answer shared by all types would fail.
    leaf->userInsertable = false;
    const auto types = host.programNodeTypes();
    ASSERT_EQ(types.size(), 3u);
    for (const auto& type : types) {
        SCOPED_TRACE(type.typeName);
        EXPECT_EQ(type.configuration->isUserInsertable(), type.typeName != kLeaf);
    }
}

TEST_F(ReferenceHostTest, SaveToAnUnwritablePlaceFails)
{
    // The directories in the path do not exist and saving must not create them. Unlike a
    // write-protected directory, this also fails for a user whom permissions do not stop.
    EXPECT_THROW(host.saveProgram(path("no/such/dir/p.json")), HostFileError);
}

} // namespace
} // namespace velk_scope_test
