#pragma once

#include <string>

#include <velk_scope/digital_io.h>

namespace tesk::velk_scope {

// A digital point of the reference host's I/O model.
class StoredDigitalIo : public DigitalIo
{
public:
    StoredDigitalIo(std::string defaultName, std::string displayName, int port, int interfaceType, bool input)
        : m_defaultName(std::move(defaultName)), m_displayName(std::move(displayName)), m_port(port),
          m_interfaceType(interfaceType), m_input(input)
    {
    }

    std::string getDisplayName() const override { return m_displayName; }
    std::string getDefaultName() const override { return m_defaultName; }
    int getPortNumber() const override { return m_port; }
    int getInterfaceType() const override { return m_interfaceType; }
    bool isInput() const override { return m_input; }
    std::string getValueStr() const override { return m_value ? "1" : "0"; }
    bool getValue() const override { return m_value; }
    bool setValue(bool value) override
    {
        if (m_input)
            return false;
        m_value = value;
        return true;
    }

    // What the wiring reports, for inputs too: used by a simulator or a test.
    void simulateValue(bool value) { m_value = value; }

private:
    std::string m_defaultName;
    std::string m_displayName;
    int m_port;
    int m_interfaceType;
    bool m_input;
    bool m_value = false;
};

} // namespace tesk::velk_scope
