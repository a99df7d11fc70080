#include "program_common/node_numbering.h"

#include <velk_scope/program_node.h>
#include <velk_scope/program_node_contribution.h>

#include "foundation/name_increase.h"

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
        if (titleOf(node).find(displayName) == std::string::npos)
            continue;
        const int number = tesk::velk_scope::NameIncrease::getNodeNumberName(node->getProgramNode());
        if (number == -1)
            continue;
        // Numbers are 16-bit: a larger one in a title wraps as the stored key does.
        const short wrapped = static_cast<short>(static_cast<unsigned short>(number & 0xFFFF));
        if (!numbers.contains(wrapped))
            numbers.append(wrapped);
    }
    return numbers;
}

short NodeNumbering::nextNumber(const QList<short>& numbersInUse)
{
    return tesk::velk_scope::NameIncrease::getNewGussnumberName(numbersInUse);
}
