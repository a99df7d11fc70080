/*
 * Keeps one record per address text, replaced whole by each remember(), and recalls it as a copy
 * that callers may change freely.
 */
#include "known_controllers.h"

namespace weld_agent {

void KnownControllers::remember(const std::string& address, Signals signals)
{
    controllers_[address] = std::move(signals);
}

std::optional<KnownControllers::Signals> KnownControllers::recall(const std::string& address) const
{
    const auto known = controllers_.find(address);
    if (known == controllers_.end())
        return std::nullopt;
    return known->second;
}

} // namespace weld_agent
