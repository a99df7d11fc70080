/*
 * Keeps the host's node ids in one shared list and joins lists of ids into a new one.
 */
#include "foundation/host_node_ids.h"

const std::vector<std::string>& hostGeneralNodeIds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> ids{"SetNode", "SetPayloadNode", "PopupNode", "WaitNode", "TimerNode",
        "FolderNode", "ProgramHomeNode", "HaltNode", "AssignmentNode", "CommentNode", "ThreadNode", "SubProgNode",
        "CallNode", "LoopNode", "IfNode", "ElseIfNode", "ElseNode", "SwitchNode", "ScriptNode"};
    return ids;
}

std::vector<std::string> withIds(std::initializer_list<std::vector<std::string>> groups)
{
    // Duplicates are not dropped: an id in two groups appears twice.
    std::vector<std::string> ids;
    for (const auto& group : groups)
        ids.insert(ids.end(), group.begin(), group.end());
    return ids;
}
