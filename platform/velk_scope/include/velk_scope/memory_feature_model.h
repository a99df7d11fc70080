#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/feature_model.h>

namespace tesk::velk_scope {

// The reference host's features: "Base" and "Tool" first, then the user's own.
class MemoryFeatureModel : public FeatureModel
{
public:
    MemoryFeatureModel();

    std::vector<std::shared_ptr<Feature>> getFeatures() const override;
    std::vector<std::shared_ptr<Feature>> getFeatures(const Filter& filter) const override;
    std::shared_ptr<Feature> getBaseFeature() const override;
    std::shared_ptr<Feature> getToolFeature() const override;
    std::shared_ptr<Feature> getByName(const std::string& name) const override;

    // False when the name is empty or taken.
    bool addFeature(std::shared_ptr<Feature> feature);
    // "Base" and "Tool" cannot be removed.
    bool removeFeature(const std::string& name);

private:
    std::shared_ptr<Feature> m_base;
    std::shared_ptr<Feature> m_tool;
    std::vector<std::shared_ptr<Feature>> m_features;
};

} // namespace tesk::velk_scope
