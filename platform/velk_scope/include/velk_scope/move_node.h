#pragma once

#include <velk_scope/program_node.h>

namespace tesk::velk_scope {

// The host's move node. Plug-in nodes use its move kinds.
class MoveNode : public ProgramNode
{
public:
    enum ConfigType : int {
        MOVE_J = 0, // joint move
        MOVE_L = 1, // linear move
    };

    virtual ConfigType getConfigType() const = 0;
};

} // namespace tesk::velk_scope
