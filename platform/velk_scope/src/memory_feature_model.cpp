/*
 * Holds the list of features that can be looked up by name, starting with the fixed Base and Tool.
 * Features with new names can be added and removed again, while those two stay, and getByName is
 * the lookup that both changes rely on.
 */
#include <algorithm>

#include <velk_scope/memory_feature_model.h>
#include <velk_scope/stored_feature.h>

namespace tesk::velk_scope {

MemoryFeatureModel::MemoryFeatureModel()
    : m_base(std::make_shared<StoredFeature>("Base", std::vector<double>(6, 0.0)))
    , m_tool(std::make_shared<StoredFeature>("Tool", std::vector<double>(6, 0.0)))
{
    // The list shares the same objects as the two members, which is what lets removeFeature
    // recognise them by pointer.
    m_features = {m_base, m_tool};
}

std::vector<std::shared_ptr<Feature>> MemoryFeatureModel::getFeatures() const
{
    return m_features;
}

std::vector<std::shared_ptr<Feature>> MemoryFeatureModel::getFeatures(const Filter& filter) const
{
    std::vector<std::shared_ptr<Feature>> result;
    // An empty filter lets everything through; it is tested first because calling an empty
    // std::function throws.
    std::copy_if(m_features.begin(), m_features.end(), std::back_inserter(result),
        [&filter](const std::shared_ptr<Feature>& f) { return !filter || filter(f); });
    return result;
}

std::shared_ptr<Feature> MemoryFeatureModel::getBaseFeature() const
{
    return m_base;
}

std::shared_ptr<Feature> MemoryFeatureModel::getToolFeature() const
{
    return m_tool;
}

std::shared_ptr<Feature> MemoryFeatureModel::getByName(const std::string& name) const
{
    const auto it = std::find_if(m_features.begin(), m_features.end(),
        [&name](const std::shared_ptr<Feature>& f) { return f->getDisplayName() == name; });
    return it == m_features.end() ? nullptr : *it;
}

bool MemoryFeatureModel::addFeature(std::shared_ptr<Feature> feature)
{
    // Refuses null, an empty name and a name already in use, so at the time of adding each name
    // leads to one feature.
    if (!feature || feature->getDisplayName().empty() || getByName(feature->getDisplayName()))
        return false;
    m_features.push_back(std::move(feature));
    return true;
}

bool MemoryFeatureModel::removeFeature(const std::string& name)
{
    const auto feature = getByName(name);
    // Base and Tool are refused just like an unknown name. The erase below is sure to find its
    // element, because getByName took it from the same list.
    if (!feature || feature == m_base || feature == m_tool)
        return false;
    m_features.erase(std::find(m_features.begin(), m_features.end(), feature));
    return true;
}

} // namespace tesk::velk_scope
