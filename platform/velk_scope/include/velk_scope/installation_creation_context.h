#pragma once

namespace tesk::velk_scope {

// Tells the installation contribution why it is being constructed.
class InstallationCreationContext
{
public:
    enum NodeCreationType : int {
        NEW = 0, // a new installation
        LOADED = 1, // restored from a saved installation
    };

    virtual ~InstallationCreationContext() = default;

    virtual NodeCreationType getNodeCreationType() const = 0;
};

} // namespace tesk::velk_scope
