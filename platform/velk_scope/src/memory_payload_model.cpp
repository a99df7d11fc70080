/*
 * Holds payloads in insertion order and finds them by display name with a linear scan. The
 * constructor seeds the list with a built-in payload, which removePayload refuses to drop, so the
 * default always has something to fall back on. Adding resolves a name clash by choosing a free
 * name, while removing and selecting report an unknown name with false.
 */
#include <algorithm>

#include <velk_scope/memory_payload_model.h>
#include <velk_scope/stored_payload.h>

namespace tesk::velk_scope {

MemoryPayloadModel::MemoryPayloadModel()
    : m_hostDefault(std::make_shared<StoredPayload>("Default", 0.0, std::vector<double>(3, 0.0)))
{
    m_default = m_hostDefault;
    m_payloads.push_back(m_hostDefault);
}

std::vector<std::shared_ptr<Payload>> MemoryPayloadModel::getPayloads() const
{
    return m_payloads;
}

std::shared_ptr<Payload> MemoryPayloadModel::getPayload(const std::string& name) const
{
    const auto it = std::find_if(m_payloads.begin(), m_payloads.end(),
        [&name](const std::shared_ptr<Payload>& p) { return p->getDisplayName() == name; });
    return it == m_payloads.end() ? nullptr : *it;
}

std::shared_ptr<Payload> MemoryPayloadModel::getDefaultPayload() const
{
    return m_default;
}

std::shared_ptr<Payload> MemoryPayloadModel::addPayload(
    const std::string& idKey, const std::string& suggestedName, double mass, const std::vector<double>& centerOfGravity)
{
    (void)idKey; // the reference host keeps no per-contribution records
    const std::string base = suggestedName.empty() ? std::string("Payload") : suggestedName;
    std::string name = base;
    // The bare name is tried first, then numbered ones: with "Tool" and "Tool_1" held, another
    // "Tool" is stored as "Tool_2".
    for (int suffix = 1; getPayload(name); ++suffix)
        name = base + "_" + std::to_string(suffix);
    auto payload = std::make_shared<StoredPayload>(name, mass, centerOfGravity);
    m_payloads.push_back(payload);
    return payload;
}

bool MemoryPayloadModel::removePayload(const std::string& name)
{
    const auto payload = getPayload(name);
    // Compared by pointer, so the built-in payload is recognised whatever name it carries.
    if (!payload || payload == m_hostDefault)
        return false;
    m_payloads.erase(std::find(m_payloads.begin(), m_payloads.end(), payload));
    // Without this the default would still point at a payload that is no longer in the list.
    if (m_default == payload)
        m_default = m_hostDefault;
    return true;
}

bool MemoryPayloadModel::setDefaultPayload(const std::string& name)
{
    const auto payload = getPayload(name);
    if (!payload)
        return false;
    m_default = payload;
    return true;
}

} // namespace tesk::velk_scope
