// Undo and redo of recorded changes: data-model writes and tree edits made
// inside recordChanges() form one step that is replayed, never re-run.

#include <stdexcept>

#include <gtest/gtest.h>

#include "host_fixture.h"

namespace velk_scope_test {
namespace {

using Strings = std::vector<std::string>;

class UndoStackTest : public HostFixture
{ };

TEST_F(UndoStackTest, CreateAndAppendIsOneStepThatUndoesAndRedoesWithoutRerunning)
{
    // Counts how often the lambda itself is executed. It must still be 1 after the redo, which
    // shows that redo replays the recorded effects and does not call the lambda again.
    int runs = 0;
    std::shared_ptr<TreeNode> placed;
    undo()->recordChanges("add_parent", [&] {
        ++runs;
        placed = root()->addChild(make(kParent));
    });
    ASSERT_EQ(titles(root()->getChildren()), Strings({"Parent_0"}));
    EXPECT_EQ(host.undoStack()->undoActionName(), "add_parent");

    ASSERT_TRUE(undo()->undo());
    EXPECT_TRUE(root()->getChildren().empty());
    EXPECT_EQ(host.undoStack()->redoActionName(), "add_parent");

    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(runs, 1);
    // The same node comes back, with the children its constructor made.
    ASSERT_EQ(root()->getChildren(), (std::vector<std::shared_ptr<TreeNode>>{placed}));
    EXPECT_EQ(titles(placed->getChildren()), Strings({"Leaf_0", "Leaf_1"}));
    // Still one after undo and redo, so the node that came back was not built a second time.
    EXPECT_EQ(parent->made, 1);
}

TEST_F(UndoStackTest, NestedCallsJoinTheOutermostStep)
{
    // The leaf is added outside any step, so it has no undo entry. That is why one child remains
    // after the undo below, and why nothing is left to undo then.
    auto node = root()->addChild(make(kLeaf));
    auto model = std::dynamic_pointer_cast<TestNode>(node->getProgramNode()->getProgramNodeContribution())->model();
    undo()->recordChanges("outer", [&] {
        model->set("speed", 1.5);
        undo()->recordChanges("inner", [&] {
            // Second write to the same key within one step. Undo has to go back past 1.5 to "not
            // set", while redo has to end at 2.5, the last value written.
            model->set("speed", 2.5);
            model->set("name", "inner");
            root()->addChild(make(kLeaf));
        });
        model->set("count", 3);
    });
    EXPECT_EQ(host.undoStack()->undoActionName(), "outer");

    ASSERT_TRUE(undo()->undo());
    // If the inner call had made a step of its own, one undo would leave another to take back.
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_FALSE(model->isSet("speed"));
    EXPECT_FALSE(model->isSet("name"));
    EXPECT_FALSE(model->isSet("count"));
    EXPECT_EQ(root()->getChildren().size(), 1u);

    ASSERT_TRUE(undo()->redo());
    EXPECT_DOUBLE_EQ(model->get("speed", 0.0), 2.5);
    EXPECT_EQ(model->get("name", "?"), "inner");
    EXPECT_EQ(model->get("count", 0), 3);
    EXPECT_EQ(root()->getChildren().size(), 2u);
}

TEST_F(UndoStackTest, UndoRestoresOverwrittenValuesAndRemovedNodesInPlace)
{
    auto a = root()->addChild(make(kLeaf));
    auto b = root()->addChild(make(kLeaf));
    auto c = root()->addChild(make(kLeaf));
    auto model = std::dynamic_pointer_cast<TestNode>(b->getProgramNode()->getProgramNodeContribution())->model();
    // Written before the step, so this is the value that undo has to bring back, not an unset key.
    model->set("pose", std::vector<double>{1, 2, 3});

    undo()->recordChanges("edit", [&] {
        model->set("pose", std::vector<double>{4, 5, 6});
        // The middle one of three children is removed, so an undo that merely appended it would
        // give a, c, b and fail the order check below.
        root()->removeChild(b);
        c->setSuppressed(true);
    });
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(model->get("pose", std::vector<double>{}), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(root()->getChildren(), (std::vector<std::shared_ptr<TreeNode>>{a, b, c}));
    EXPECT_FALSE(c->isSuppressed());
}

TEST_F(UndoStackTest, ThrowingChangeLeavesModelTreeAndHistoryAsBefore)
{
    auto kept = root()->addChild(make(kLeaf));
    auto model = std::dynamic_pointer_cast<TestNode>(kept->getProgramNode()->getProgramNodeContribution())->model();
    // Gives the failing step something to fall back to: value must return to 1, neither staying at
    // 2 nor becoming unset.
    undo()->recordChanges("first", [&] { model->set("value", 1); });

    // The write and the leaf in the step below succeed before the throw, so there are finished
    // changes to roll back.
    parent->throwAfterChildren = true;
    EXPECT_THROW(undo()->recordChanges("broken",
                     [&] {
                         model->set("value", 2);
                         root()->addChild(make(kLeaf));
                         root()->addChild(make(kParent)); // its constructor throws
                     }),
        std::runtime_error);

    EXPECT_EQ(model->get("value", 0), 1);
    EXPECT_EQ(root()->getChildren(), (std::vector<std::shared_ptr<TreeNode>>{kept}));
    EXPECT_EQ(host.undoStack()->undoActionName(), "first");
    // The rolled-back step must not be offered for redo either.
    EXPECT_FALSE(undo()->canRedo());

    // The journal still works: the earlier step undoes, and new steps record.
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(model->isSet("value"));
    undo()->recordChanges("after", [&] { model->set("value", 5); });
    EXPECT_EQ(host.undoStack()->undoActionName(), "after");
}

TEST_F(UndoStackTest, WritesOutsideAStepStayAndAreNotUndoable)
{
    auto node = root()->addChild(make(kLeaf));
    auto model = std::dynamic_pointer_cast<TestNode>(node->getProgramNode()->getProgramNodeContribution())->model();
    model->set("direct", true);
    EXPECT_FALSE(undo()->canUndo());
    // With an empty history undo() answers false and leaves the direct write alone.
    EXPECT_FALSE(undo()->undo());
    EXPECT_TRUE(model->get("direct", false));
}

TEST_F(UndoStackTest, ANewStepDropsTheRedoHistory)
{
    undo()->recordChanges("one", [&] { root()->addChild(make(kLeaf)); });
    undo()->undo();
    ASSERT_TRUE(undo()->canRedo());
    undo()->recordChanges("two", [&] { root()->addChild(make(kLeaf)); });
    EXPECT_FALSE(undo()->canRedo());
    // The only leaf is called Leaf_1: step "one" was undone, but the number its leaf used is not
    // given out again.
    EXPECT_EQ(titles(root()->getChildren()), Strings({"Leaf_1"}));
}

TEST_F(UndoStackTest, StepWithoutEffectsIsNotKept)
{
    undo()->recordChanges("nothing", [] {});
    EXPECT_FALSE(undo()->canUndo());
}

} // namespace
} // namespace velk_scope_test
