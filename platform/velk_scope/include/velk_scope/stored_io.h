#pragma once

#include <QString>
#include <string>
#include <type_traits>

#include <velk_scope/analog_io.h>
#include <velk_scope/digital_io.h>

namespace tesk::velk_scope {

// A point of the reference host's I/O model: an analog point holds a double,
// a digital one a bool. Outputs take new values; inputs only change through
// simulateValue, which stands for the wiring.
template <class Interface, class Value>
class StoredIo : public Interface
{
public:
    StoredIo(std::string defaultName, std::string displayName, int port, int interfaceType, bool input)
        : m_defaultName(std::move(defaultName))
        , m_displayName(std::move(displayName))
        , m_port(port)
        , m_interfaceType(interfaceType)
        , m_input(input)
    { }

    std::string getDisplayName() const override { return m_displayName; }
    std::string getDefaultName() const override { return m_defaultName; }
    int getPortNumber() const override { return m_port; }
    int getInterfaceType() const override { return m_interfaceType; }
    bool isInput() const override { return m_input; }
    std::string getValueStr() const override
    {
        if constexpr (std::is_same_v<Value, bool>)
            return m_value ? "1" : "0";
        else
            return QString::number(m_value, 'g', 6).toStdString();
    }
    Value getValue() const override { return m_value; }
    bool setValue(Value value) override
    {
        if (m_input)
            return false;
        m_value = value;
        return true;
    }

    // What the wiring reports, for inputs too: used by a simulator or a test.
    void simulateValue(Value value) { m_value = value; }

private:
    std::string m_defaultName;
    std::string m_displayName;
    int m_port;
    int m_interfaceType;
    bool m_input;
    Value m_value{};
};

using StoredAnalogIo = StoredIo<AnalogIo, double>;
using StoredDigitalIo = StoredIo<DigitalIo, bool>;

} // namespace tesk::velk_scope
