/*
 * A predicate over shared Io handles that picks digital points by interface type and direction,
 * both fixed at construction.
 */
#pragma once

#include <cstdint>
#include <memory>

#include <velk_scope/digital_io.h>

namespace tesk::velk_scope {

// Accepts the digital points of one interface type and direction.
class DigitalIoFilter
{
public:
    DigitalIoFilter(std::int32_t interfaceType, bool input)
        : m_interfaceType(interfaceType)
        , m_input(input)
    { }

    bool operator()(const std::shared_ptr<Io>& io) const
    {
        // The cast gives null for an empty handle or a non-digital point, so the checks below
        // never dereference one.
        auto digital = std::dynamic_pointer_cast<DigitalIo>(io);
        return digital && digital->getInterfaceType() == m_interfaceType && digital->isInput() == m_input;
    }

    std::int32_t interfaceType() const { return m_interfaceType; }
    bool input() const { return m_input; }

private:
    std::int32_t m_interfaceType;
    bool m_input;
};

} // namespace tesk::velk_scope
