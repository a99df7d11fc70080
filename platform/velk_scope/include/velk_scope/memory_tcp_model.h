#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/tcp_model.h>

namespace tesk::velk_scope {

// The reference host's TCPs; starts with one zero-offset TCP "TCP", the default.
class MemoryTcpModel : public TcpModel
{
public:
    MemoryTcpModel();

    std::vector<std::shared_ptr<TCP>> getAll() const override;
    std::shared_ptr<TCP> getDefaultTcp() const override;
    std::shared_ptr<TCP> getTcp(const std::string& name) const override;

    // False when the name is empty or taken.
    bool addTcp(std::shared_ptr<TCP> tcp);
    // Removing the default TCP leaves none as default.
    bool removeTcp(const std::string& name);
    // False when no TCP has that name.
    bool setDefaultTcp(const std::string& name);

private:
    std::vector<std::shared_ptr<TCP>> m_tcps;
    std::shared_ptr<TCP> m_default;
};

} // namespace tesk::velk_scope
