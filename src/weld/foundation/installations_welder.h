#pragma once

#include <string>

// The welder an installation has weld_agent drive, as weld_agent names the
// welder it drives (getDrivenWelder), and why a welder command sent through
// weld_agent would not reach it: weld_agent drives no welder, or another
// client of weld_agent gave it another welder, welder address or
// controller. A run through weld_agent (refused before anything moves) and
// the installation screen's manual tests (refused rather than sent) judge
// by it alike, and say the same.
class InstallationsWelder
{
public:
    enum class Kind {
        Protocol, // the Modbus welder of weld_agent's welder protocol
        DirectDriver, // the direct driver's welder
    };

    // The machine name that has the installation drive the direct
    // driver's welder, and the vendor it selects in weld_agent for it.
    static const char* const directDriverVendor;

    // `machine`: the installation's welding machine, named in what is wrong.
    InstallationsWelder(Kind kind, std::string machine);

    Kind kind() const { return m_kind; }
    const std::string& machine() const { return m_machine; }

    // The installation's welder as weld_agent names the one it drives,
    // without the selection since which it drives it. `protocol`: the
    // protocol weld_agent names (getVendorName), for the Modbus welder.
    std::string name(const std::string& protocol) const;
    // Empty when weld_agent drives the installation's welder, under
    // whatever selection; else why the installation's welder would not
    // carry a welder command out, and what to do. `protocol` and `driven`:
    // weld_agent's answers to getVendorName and getDrivenWelder.
    std::string problem(const std::string& protocol, const std::string& driven) const;

private:
    std::string drivesNoWelder() const;
    std::string drivesAnotherWelder(const std::string& installations, const std::string& driven) const;

    Kind m_kind;
    std::string m_machine;
};
