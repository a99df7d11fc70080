/*
 * Gives each test its own host with three node services already registered, plus shortcuts to make
 * nodes, reach the tree and read titles. make() asks the host's factory, which finds the service
 * by type string, so one kGrand node brings in a kParent node and, through it, two kLeaf nodes.
 * The services stay reachable as members, and their counters number the labels.
 */
#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <velk_scope/reference_host.h>

#include "test_nodes.h"

namespace velk_scope_test {

// A reference host with three test node types: a leaf, a parent that makes
// two leaves when it is new, and a grandparent that makes one parent.
class HostFixture : public ::testing::Test
{
protected:
    static constexpr const char* kLeaf = "8LeafNode";
    static constexpr const char* kParent = "10ParentNode";
    static constexpr const char* kGrand = "9GrandNode";

    // A new node makes its default children through the same factory, so the types named in the
    // child lists must be registered too.
    HostFixture()
    {
        host.registerProgramNodeService(kLeaf, leaf);
        host.registerProgramNodeService(kParent, parent);
        host.registerProgramNodeService(kGrand, grand);
    }

    std::shared_ptr<TreeNode> root() { return host.programModel()->getRootTreeNode(); }
    std::shared_ptr<ProgramNodeFactory> factory() { return host.programModel()->getProgramNodeFactory(); }
    std::shared_ptr<ProgramNode> make(const std::string& type) { return factory()->createUserProgramNode(type); }
    std::shared_ptr<UndoRedoManager> undo() { return host.programApiProvider()->getProgramApi()->getUndoRedoManager(); }

    static std::string title(const std::shared_ptr<TreeNode>& node)
    {
        auto contribution = node->getProgramNode()->getProgramNodeContribution();
        // A folder has no contribution, so it gets a fixed text instead of a null dereference.
        return contribution ? contribution->getTitle() : std::string("<folder>");
    }
    // Titles of a node's children, in tree order.
    static std::vector<std::string> titles(const std::vector<std::shared_ptr<TreeNode>>& nodes)
    {
        std::vector<std::string> out;
        for (const auto& node : nodes)
            out.push_back(title(node));
        return out;
    }

    std::shared_ptr<TestNodeService> leaf = std::make_shared<TestNodeService>("Leaf");
    std::shared_ptr<TestNodeService> parent
        = std::make_shared<TestNodeService>("Parent", std::vector<std::string>{kLeaf, kLeaf});
    std::shared_ptr<TestNodeService> grand
        = std::make_shared<TestNodeService>("Grand", std::vector<std::string>{kParent});
    // Declared after the services, so it is destroyed before the fixture lets go of them.
    ReferenceHost host;
};

} // namespace velk_scope_test
