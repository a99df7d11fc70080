/*
 * Holds TCPs in a list searched by display name, with one of them as the default. Adding refuses a
 * null, unnamed or already known TCP, so a clash is never renamed. The TCP made by the constructor
 * is an ordinary entry and can be removed like the others.
 */
#include <algorithm>

#include <velk_scope/memory_tcp_model.h>
#include <velk_scope/stored_tcp.h>

namespace tesk::velk_scope {

MemoryTcpModel::MemoryTcpModel()
    : m_default(std::make_shared<StoredTcp>("TCP", std::vector<double>(6, 0.0)))
{
    m_tcps.push_back(m_default);
}

std::vector<std::shared_ptr<TCP>> MemoryTcpModel::getAll() const
{
    return m_tcps;
}

std::shared_ptr<TCP> MemoryTcpModel::getDefaultTcp() const
{
    return m_default;
}

std::shared_ptr<TCP> MemoryTcpModel::getTcp(const std::string& name) const
{
    const auto it = std::find_if(
        m_tcps.begin(), m_tcps.end(), [&name](const std::shared_ptr<TCP>& t) { return t->getDisplayName() == name; });
    return it == m_tcps.end() ? nullptr : *it;
}

bool MemoryTcpModel::addTcp(std::shared_ptr<TCP> tcp)
{
    if (!tcp || tcp->getDisplayName().empty() || getTcp(tcp->getDisplayName()))
        return false;
    m_tcps.push_back(std::move(tcp));
    return true;
}

bool MemoryTcpModel::removeTcp(const std::string& name)
{
    const auto tcp = getTcp(name);
    if (!tcp)
        return false;
    m_tcps.erase(std::find(m_tcps.begin(), m_tcps.end(), tcp));
    // There is no fallback here: after the default is removed, getDefaultTcp returns null until
    // setDefaultTcp succeeds.
    if (m_default == tcp)
        m_default.reset();
    return true;
}

bool MemoryTcpModel::setDefaultTcp(const std::string& name)
{
    const auto tcp = getTcp(name);
    if (!tcp)
        return false;
    m_default = tcp;
    return true;
}

} // namespace tesk::velk_scope
