/*
 * Keeps a payload's name, mass, centre of gravity and inertia as given at construction and hands
 * out copies; there is no setter, so a changed payload is a new object.
 */
#pragma once

#include <string>
#include <vector>

#include <velk_scope/payload.h>

namespace tesk::velk_scope {

// A payload of the reference host's payload model.
class StoredPayload : public Payload
{
public:
    // Left out, the inertia becomes six zeros, not an empty vector. The length of a vector passed
    // in is not checked.
    StoredPayload(std::string name, double mass, std::vector<double> centerOfGravity,
        std::vector<double> inertiaMatrix = std::vector<double>(6, 0.0))
        : m_name(std::move(name))
        , m_mass(mass)
        , m_cog(std::move(centerOfGravity))
        , m_inertia(std::move(inertiaMatrix))
    { }

    std::string getDisplayName() const override { return m_name; }
    double getMass() const override { return m_mass; }
    std::vector<double> getCenterOfGravity() const override { return m_cog; }
    std::vector<double> getInertiaMatrix() const override { return m_inertia; }

private:
    std::string m_name;
    double m_mass;
    std::vector<double> m_cog;
    std::vector<double> m_inertia;
};

} // namespace tesk::velk_scope
