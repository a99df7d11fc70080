/*
 * A predicate over shared Io handles that picks analog points by interface type and direction,
 * both fixed at construction.
 */
#pragma once

#include <cstdint>
#include <memory>

#include <velk_scope/analog_io.h>

namespace tesk::velk_scope {

// Accepts the analog points of one interface type and direction.
class AnalogIoFilter
{
public:
    AnalogIoFilter(std::int32_t interfaceType, bool input)
        : m_interfaceType(interfaceType)
        , m_input(input)
    { }

    bool operator()(const std::shared_ptr<Io>& io) const
    {
        // An empty handle or a point of another kind casts to null and is turned down before its
        // type is read.
        auto analog = std::dynamic_pointer_cast<AnalogIo>(io);
        return analog && analog->getInterfaceType() == m_interfaceType && analog->isInput() == m_input;
    }

    std::int32_t interfaceType() const { return m_interfaceType; }
    bool input() const { return m_input; }

private:
    std::int32_t m_interfaceType;
    bool m_input;
};

} // namespace tesk::velk_scope
