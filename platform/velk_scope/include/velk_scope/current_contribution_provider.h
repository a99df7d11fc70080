#pragma once

#include <memory>

#include <velk_scope/contribution_provider.h>

namespace tesk::velk_scope {

// A contribution provider the host points at the node it shows.
template <typename T>
class CurrentContributionProvider : public ContributionProvider<T>
{
public:
    T* get() override { return m_current.get(); }

    // Shows `contribution` (empty: none); the provider keeps it alive meanwhile.
    void setCurrent(std::shared_ptr<T> contribution) { m_current = std::move(contribution); }

private:
    std::shared_ptr<T> m_current;
};

} // namespace tesk::velk_scope
