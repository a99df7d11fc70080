#pragma once

#include <optional>
#include <string>
#include <vector>

#include <velk_scope/variable.h>

namespace tesk::velk_scope {

// A variable of the reference host's variable model. A pose variable made
// with a value is one the host declares in every program's script with
// that value, as a pendant declares the variables it holds values for; one
// without a value is only a name and is never declared.
class StoredVariable : public Variable
{
public:
    StoredVariable(std::string name, Type type)
        : m_name(std::move(name))
        , m_type(type)
    { }
    // A pose variable with its value (x, y, z in m, rx, ry, rz in rad).
    StoredVariable(std::string name, std::vector<double> pose)
        : m_name(std::move(name))
        , m_type(POSE)
        , m_pose(std::move(pose))
    { }

    std::string getDisplayName() const override { return m_name; }
    Type getType() const override { return m_type; }

    // The value of a pose variable made with one.
    const std::optional<std::vector<double>>& pose() const { return m_pose; }
    void setPose(std::vector<double> pose) { m_pose = std::move(pose); }

private:
    std::string m_name;
    Type m_type;
    std::optional<std::vector<double>> m_pose;
};

} // namespace tesk::velk_scope
