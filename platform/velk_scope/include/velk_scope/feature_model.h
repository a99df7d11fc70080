#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/feature.h>

namespace tesk::velk_scope {

// The features of the installation: "Base", "Tool" and the user's own.
class FeatureModel
{
public:
    using Filter = std::function<bool(const std::shared_ptr<Feature>&)>;

    virtual ~FeatureModel() = default;

    // All features in the host's order.
    virtual std::vector<std::shared_ptr<Feature>> getFeatures() const = 0;
    // Those that pass `filter`, in the host's order (a FeatureJoggableFilter fits).
    virtual std::vector<std::shared_ptr<Feature>> getFeatures(const Filter& filter) const = 0;
    virtual std::shared_ptr<Feature> getBaseFeature() const = 0;
    virtual std::shared_ptr<Feature> getToolFeature() const = 0;
    // Empty when no feature has that display name.
    virtual std::shared_ptr<Feature> getByName(const std::string& name) const = 0;
};

} // namespace tesk::velk_scope
