#pragma once

#include <QList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk_scope/program_node.h>
#include <velk_scope/tree_node.h>

// Numbers of the nodes of one kind among a parent's children, and the number
// for a new one. A node's kind is recognised by the display name in its
// title, its number is the integer after the title's last "_". Nodes the
// user renamed so that no number follows, and host nodes without a
// contribution, add nothing and stop nothing. Every parent reads titles
// here, so they all count the same numbers.
class NodeNumbering
{
public:
    NodeNumbering() = delete;

    // Whether a title names the kind: its display name stands anywhere in it
    // (titles are display name, "_" and number, and users add to them). An
    // empty name names no kind.
    static bool titleNamesKind(const std::string& title, const std::string& displayName);

    // The number a title carries: the integer that the text after its last
    // "_" (the whole title without one) begins with, read as std::stoi reads
    // it and taken as 16 bits, as the stored number key is. A number below 0,
    // written so or after that, is none: a node never carries one (its
    // script variables could not be named), and counted it would hand the
    // next node a negative number.
    static std::optional<short> numberInTitle(const std::string& title);
    // The number in the title of the node's contribution; none without one.
    static std::optional<short> numberOf(const std::shared_ptr<tesk::velk_scope::ProgramNode>& node);

    // The title of a tree node's contribution; empty for a node without one.
    static std::string titleOf(const std::shared_ptr<tesk::velk_scope::TreeNode>& node);

    // Each number once, in tree order of first appearance.
    static QList<short> numbersOf(
        const std::vector<std::shared_ptr<tesk::velk_scope::TreeNode>>& nodes, const std::string& displayName);

    // 0 for the first; the largest in use plus one (gaps below it are not
    // reused); 0 when exactly 1..n are in use.
    static short nextNumber(const QList<short>& numbersInUse);

    // A new child takes the next number after its kind's numbers in use; with
    // none in use it keeps the 0 its construction gave it. A node that
    // carries no number (no NumberedNode) is left as it is.
    static void numberNewNode(
        const std::shared_ptr<tesk::velk_scope::ProgramNode>& node, const QList<short>& numbersInUse);

    // The title the plug-in builds: basic name, "_", number ("Approach_3").
    static std::string numberedTitle(const std::string& basicName, short number);
};
