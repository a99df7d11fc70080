#pragma once

#include <memory>

#include <velk_scope/feature.h>

namespace tesk::velk_scope {

// Accepts a feature that exists, can be jogged in and is defined.
class FeatureJoggableFilter
{
public:
    bool operator()(const std::shared_ptr<Feature>& feature) const
    {
        return feature && feature->isJoggable() && feature->isDefined();
    }
};

} // namespace tesk::velk_scope
