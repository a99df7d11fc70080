#pragma once

namespace tesk::velk_scope {

// Tells a program-node contribution why it is being constructed.
class ProgramCreationContext
{
public:
    enum NodeCreationType : int {
        NEW = 0, // inserted by the user or created by another node
        LOADED = 1, // restored from a saved program
        COPIED = 2, // pasted or duplicated
    };

    virtual ~ProgramCreationContext() = default;

    virtual NodeCreationType getNodeCreationType() const = 0;
};

} // namespace tesk::velk_scope
