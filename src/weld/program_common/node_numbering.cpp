/*
 * Finds which numbers the children of a parent already carry and gives a new child the next one.
 * Everything is read from the titles of the nodes' contributions and nothing is stored here.
 * numbersOf filters the tree nodes by display name and collects their numbers; its list is the
 * input of numberNewNode, which sets the result of nextNumber on the node.
 */
#include "program_common/node_numbering.h"

#include <cstdint>

#include <velk_scope/program_node.h>
#include <velk_scope/program_node_contribution.h>

#include "foundation/name_increase.h"
#include "program_common/numbered_node.h"

bool NodeNumbering::titleNamesKind(const std::string& title, const std::string& displayName)
{
    // std::string::find finds an empty string in every title, so an empty display name has to be
    // refused first.
    return !displayName.empty() && title.find(displayName) != std::string::npos;
}

std::optional<short> NodeNumbering::numberInTitle(const std::string& title)
{
    // -1, the reading's answer for a title without a number, is below 0 too.
    const int value = tesk::velk_scope::NameIncrease::titleNumber(title);
    if (value < 0)
        return std::nullopt;
    // Keeps the low 16 bits: 65539 becomes 3, while 40000 becomes -25536 and is dropped by the
    // next test.
    const auto wrapped = static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
    if (wrapped < 0)
        return std::nullopt;
    return wrapped;
}

std::optional<short> NodeNumbering::numberOf(const std::shared_ptr<tesk::velk_scope::ProgramNode>& node)
{
    const auto contribution = node ? node->getProgramNodeContribution() : nullptr;
    if (!contribution)
        return std::nullopt;
    return numberInTitle(contribution->getTitle());
}

std::string NodeNumbering::titleOf(const std::shared_ptr<tesk::velk_scope::TreeNode>& node)
{
    const auto programNode = node ? node->getProgramNode() : nullptr;
    const auto contribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
    return contribution ? contribution->getTitle() : std::string();
}

QList<short> NodeNumbering::numbersOf(
    const std::vector<std::shared_ptr<tesk::velk_scope::TreeNode>>& nodes, const std::string& displayName)
{
    QList<short> numbers;
    if (displayName.empty())
        return numbers;
    for (const auto& node : nodes) {
        if (!titleNamesKind(titleOf(node), displayName))
            continue;
        // A title that matched is not empty, so node is not null here and has a contribution.
        const auto number = numberOf(node->getProgramNode());
        if (number && !numbers.contains(*number))
            numbers.append(*number);
    }
    return numbers;
}

short NodeNumbering::nextNumber(const QList<short>& numbersInUse)
{
    return tesk::velk_scope::NameIncrease::getNewGussnumberName(numbersInUse);
}

void NodeNumbering::numberNewNode(
    const std::shared_ptr<tesk::velk_scope::ProgramNode>& node, const QList<short>& numbersInUse)
{
    if (numbersInUse.isEmpty() || !node)
        return;
    if (const auto numbered = std::dynamic_pointer_cast<NumberedNode>(node->getProgramNodeContribution()))
        numbered->setNumber(nextNumber(numbersInUse));
}

std::string NodeNumbering::numberedTitle(const std::string& basicName, short number)
{
    return basicName + "_" + std::to_string(number);
}
