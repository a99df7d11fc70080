/*
 * Keeps the value of one analog point in memory beside its fixed description. Two paths write the
 * value, setValue() for outputs and simulateValue() for both directions; the number and its text
 * are read from the same field, which starts at 0.
 */
#pragma once

#include <string>

#include <QString>

#include <velk_scope/analog_io.h>

namespace tesk::velk_scope {

// An analog point of the reference host's I/O model.
class StoredAnalogIo : public AnalogIo
{
public:
    StoredAnalogIo(std::string defaultName, std::string displayName, int port, int interfaceType, bool input)
        : m_defaultName(std::move(defaultName)), m_displayName(std::move(displayName)), m_port(port),
          m_interfaceType(interfaceType), m_input(input)
    {
    }

    std::string getDisplayName() const override { return m_displayName; }
    std::string getDefaultName() const override { return m_defaultName; }
    int getPortNumber() const override { return m_port; }
    int getInterfaceType() const override { return m_interfaceType; }
    bool isInput() const override { return m_input; }
    // Six significant digits, with an exponent for large or very small values: 0.1234567 gives
    // "0.123457" and 1234567 gives "1.23457e+06", so the text can be less exact than getValue().
    std::string getValueStr() const override { return QString::number(m_value, 'g', 6).toStdString(); }
    double getValue() const override { return m_value; }
    bool setValue(double value) override
    {
        // An input refuses the write and keeps its value; the false result tells the caller so.
        if (m_input)
            return false;
        m_value = value;
        return true;
    }

    // What the wiring reports, for inputs too: used by a simulator or a test.
    void simulateValue(double value) { m_value = value; }

private:
    std::string m_defaultName;
    std::string m_displayName;
    int m_port;
    int m_interfaceType;
    bool m_input;
    double m_value = 0.0;
};

} // namespace tesk::velk_scope
