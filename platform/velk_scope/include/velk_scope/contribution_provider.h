#pragma once

namespace tesk::velk_scope {

// Gives a view the contribution of the node it currently shows. One view
// serves every node of its type, so the answer changes with the selection.
template <typename T>
class ContributionProvider
{
public:
    virtual ~ContributionProvider() = default;

    // The shown node's contribution, owned by the host; null when none is shown.
    virtual T* get() = 0;
};

} // namespace tesk::velk_scope
