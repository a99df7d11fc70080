/*
 * Keeps a TCP's name and offset in memory behind the TCP interface; the name stays as constructed.
 */
#pragma once

#include <string>
#include <vector>

#include <velk_scope/tcp.h>

namespace tesk::velk_scope {

// A TCP of the reference host's TCP model.
class StoredTcp : public TCP
{
public:
    StoredTcp(std::string name, std::vector<double> offset)
        : m_name(std::move(name))
        , m_offset(std::move(offset))
    { }

    std::string getDisplayName() const override { return m_name; }
    std::vector<double> getOffset() const override { return m_offset; }

    // Replaces the whole offset; vectors fetched earlier from getOffset() are copies and keep the
    // old numbers.
    void setOffset(std::vector<double> offset) { m_offset = std::move(offset); }

private:
    std::string m_name;
    std::vector<double> m_offset;
};

} // namespace tesk::velk_scope
