#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/tcp.h>

namespace tesk::velk_scope {

// The tool centre points of the installation.
class TcpModel
{
public:
    virtual ~TcpModel() = default;

    // All TCPs in the host's order.
    virtual std::vector<std::shared_ptr<TCP>> getAll() const = 0;
    // The active (default) TCP; empty when there is none.
    virtual std::shared_ptr<TCP> getDefaultTcp() const = 0;
    // Empty when no TCP has that display name.
    virtual std::shared_ptr<TCP> getTcp(const std::string& name) const = 0;
};

} // namespace tesk::velk_scope
