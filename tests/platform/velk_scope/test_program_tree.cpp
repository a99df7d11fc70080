// The program tree of the reference host: node creation through services,
// identity, placement rules and suppression.

#include <stdexcept>

#include <gtest/gtest.h>

#include "host_fixture.h"

namespace velk_scope_test {
namespace {

using Strings = std::vector<std::string>;

// Each test gets a fresh host and fresh services, so the numbers in the labels start at 0 in every
// test and the expected titles can be written out.
class ProgramTreeTest : public HostFixture
{ };

TEST_F(ProgramTreeTest, NodesComeFromTheirServiceAsNewNodes)
{
    auto node = make(kLeaf);
    auto contribution = std::dynamic_pointer_cast<TestNode>(node->getProgramNodeContribution());
    ASSERT_TRUE(contribution);
    EXPECT_EQ(contribution->creationType(), ProgramCreationContext::NEW);
    EXPECT_EQ(node->getTypeName(), kLeaf);
    EXPECT_EQ(contribution->getTitle(), "Leaf_0");
    // A type string without a registered service throws instead of giving an empty node.
    EXPECT_THROW(make("13UnknownNode"), std::invalid_argument);
}

// Tree node, program node and contribution must lead to each other and give the same objects each
// time, because nodes and tests compare them by address.
TEST_F(ProgramTreeTest, TreeNodesAndProgramNodesKeepTheirIdentity)
{
    auto node = make(kLeaf);
    auto placed = root()->addChild(node);
    auto model = host.programModel();
    auto* contribution = node->getProgramNodeContribution().get();

    EXPECT_EQ(model->getTreeNode(contribution), placed);
    EXPECT_EQ(root()->getChildren().front(), placed);
    EXPECT_EQ(placed->getProgramNode(), node);
    EXPECT_EQ(placed->getParent(), root());
    EXPECT_EQ(model->getTreeNode(contribution)->getProgramNode()->getProgramNodeContribution().get(), contribution);
    // An empty pointer is answered with an empty tree node, not with an exception.
    EXPECT_EQ(model->getTreeNode(nullptr), nullptr);
}

// The node asks for its tree node while its constructor still runs and hangs its children there.
// Placing it later must use that same tree node; a new one would arrive without the default
// children.
TEST_F(ProgramTreeTest, ConstructorGetsItsTreeNodeAndItsChildrenComeAlongWhenPlaced)
{
    auto node = make(kGrand);
    auto contribution = std::dynamic_pointer_cast<TestNode>(node->getProgramNodeContribution());
    auto own = contribution->treeNodeSeenInConstructor();
    ASSERT_TRUE(own);
    // Not placed yet, but already holding its default subtree.
    EXPECT_EQ(own->getParent(), nullptr);
    ASSERT_EQ(titles(own->getChildren()), Strings({"Parent_0"}));
    EXPECT_EQ(titles(own->getChildren().front()->getChildren()), Strings({"Leaf_0", "Leaf_1"}));

    auto placed = root()->addChild(node);
    EXPECT_EQ(placed, own);
    EXPECT_EQ(host.programModel()->getTreeNode(contribution.get()), own);
    EXPECT_EQ(
        titles(root()->getChildren().front()->getChildren().front()->getChildren()), Strings({"Leaf_0", "Leaf_1"}));
}

// The list grows from a, c to a, b, c and then to first, a, b, c, so each insertion is relative to
// the given sibling and not to an end.
TEST_F(ProgramTreeTest, InsertAfterAndBeforeKeepTreeOrder)
{
    auto a = root()->addChild(make(kLeaf));
    auto c = root()->addChild(make(kLeaf));
    auto b = root()->insertChildAfter(a, make(kLeaf));
    auto first = root()->insertChildBefore(a, make(kLeaf));

    EXPECT_EQ(root()->getChildren(), (std::vector<std::shared_ptr<TreeNode>>{first, a, b, c}));
    EXPECT_TRUE(root()->removeChild(b));
    EXPECT_EQ(root()->getChildren(), (std::vector<std::shared_ptr<TreeNode>>{first, a, c}));
    // Removing a node that is no longer a child reports false and does not throw.
    EXPECT_FALSE(root()->removeChild(b));
}

// Removal only cuts the link to the parent. Adding the same program node elsewhere gives back the
// old tree node with its two leaves still below it.
TEST_F(ProgramTreeTest, DetachedSubtreeSurvivesAndCanBePlacedAgain)
{
    auto parentNode = make(kParent);
    auto placed = root()->addChild(parentNode);
    ASSERT_TRUE(root()->removeChild(placed));
    EXPECT_EQ(placed->getParent(), nullptr);

    auto folder = factory()->createFolderNode();
    auto folderTree = root()->addChild(folder);
    auto again = folderTree->addChild(parentNode);
    EXPECT_EQ(again, placed);
    EXPECT_EQ(titles(again->getChildren()), Strings({"Leaf_0", "Leaf_1"}));
    EXPECT_EQ(again->getParent(), folderTree);
}

// Each refused edit must throw before it changes anything. The tree is compared after every case,
// so damage is reported under the case that caused it.
TEST_F(ProgramTreeTest, PlacementErrorsLeaveTheTreeUnchanged)
{
    auto parentNode = make(kParent);
    auto parentTree = root()->addChild(parentNode);
    // The parent above took Leaf_0 and Leaf_1 from the shared counter, so this one is Leaf_2, as
    // the expected titles below show.
    auto stranger = root()->addChild(make(kLeaf));
    auto unplaced = make(kLeaf);
    auto loose = make(kParent);
    // An unplaced node already has a tree node, reached through its contribution. The "below
    // itself" case needs it to try to put the parent under its own first leaf, which would close a
    // loop.
    auto looseTree = host.programModel()->getTreeNode(loose->getProgramNodeContribution().get());
    ReferenceHost otherHost;
    // The other host knows the same type through the same service object, so the node is refused
    // for belonging to another program, not for an unknown type.
    otherHost.registerProgramNodeService(kLeaf, leaf);
    auto foreign = otherHost.programModel()->getProgramNodeFactory()->createUserProgramNode(kLeaf);

    struct Case
    {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"empty node", [&] { root()->addChild(nullptr); }},
        {"already placed", [&] { parentTree->addChild(stranger->getProgramNode()); }},
        {"below itself", [&] { looseTree->getChildren().front()->addChild(loose); }},
        {"sibling of another parent", [&] { parentTree->insertChildAfter(stranger, unplaced); }},
        {"sibling missing", [&] { root()->insertChildBefore(nullptr, unplaced); }},
        {"node of another program", [&] { root()->addChild(foreign); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.edit(), std::invalid_argument);
        EXPECT_EQ(titles(root()->getChildren()), Strings({"Parent_0", "Leaf_2"}));
        EXPECT_EQ(looseTree->getParent(), nullptr);
        EXPECT_EQ(titles(parentTree->getChildren()), Strings({"Leaf_0", "Leaf_1"}));
    }
}

// Suppression hides a node from the script but keeps its place in the tree: all three children
// remain, while Leaf_1 writes no line.
TEST_F(ProgramTreeTest, SuppressedChildrenAreLeftOutOfTheScriptWalk)
{
    auto a = root()->addChild(make(kLeaf));
    auto b = root()->addChild(make(kLeaf));
    auto c = root()->addChild(make(kLeaf));
    b->setSuppressed(true);

    EXPECT_EQ(root()->getChildren().size(), 3u);
    EXPECT_EQ(root()->getChildrenNotSuppressed(), (std::vector<std::shared_ptr<TreeNode>>{a, c}));
    EXPECT_EQ(host.generateScript(), "-- Leaf_0\n-- Leaf_2\n");
}

TEST_F(ProgramTreeTest, FolderHasNameAndNoContribution)
{
    auto folder = factory()->createFolderNode();
    folder->setFolderName("bind points");
    auto tree = root()->addChild(folder);
    tree->addChild(make(kLeaf));

    EXPECT_EQ(folder->getFolderName(), "bind points");
    // This empty contribution is why title() in the fixture checks before it asks for a title.
    EXPECT_EQ(folder->getProgramNodeContribution(), nullptr);
    // A folder writes no line of its own, only its children.
    EXPECT_EQ(host.generateScript(), "-- Leaf_0\n");
}

TEST_F(ProgramTreeTest, TreeChangesAreAnnounced)
{
    int changes = 0;
    // Set before the leaf is made, so the count also shows that making an unplaced node announces
    // nothing: adding, suppressing and removing give one call each, 3 in all.
    host.setProgramChangedCallback([&changes] { ++changes; });
    auto a = root()->addChild(make(kLeaf));
    a->setSuppressed(true);
    root()->removeChild(a);
    EXPECT_EQ(changes, 3);
}

} // namespace
} // namespace velk_scope_test
