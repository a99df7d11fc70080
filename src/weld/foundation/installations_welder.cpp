#include "foundation/installations_welder.h"

#include <utility>

#include "foundation/shown_text.h"

const char* const InstallationsWelder::directDriverVendor = "AOTAI";

namespace {

// weld_agent's words for its welders (see src/weld_agent/README.md).
const char* const kNoWelder = "no welder";
const char* const kSinceSelection = " since selection ";
// The welder the installation's weld_agent drives from its start, behind
// the controller the pendant runs its programs on, after the protocol's
// name: the installation names no other, and opening it again starts
// weld_agent again with this one.
const char* const kModbusWelderPlace = " at 192.168.0.2:502 behind the controller at 127.0.0.1:30004";
// The direct driver's welder, at its fixed address.
const char* const kDirectDriversWelder = "the direct driver's welder AOTAI at 192.168.1.2:502";

} // namespace

InstallationsWelder::InstallationsWelder(Kind kind, std::string machine)
    : m_kind(kind)
    , m_machine(std::move(machine))
{ }

std::string InstallationsWelder::name(const std::string& protocol) const
{
    return m_kind == Kind::DirectDriver ? std::string(kDirectDriversWelder) : protocol + kModbusWelderPlace;
}

std::string InstallationsWelder::problem(const std::string& protocol, const std::string& driven) const
{
    if (driven == kNoWelder || (m_kind == Kind::Protocol && protocol.empty()))
        return drivesNoWelder();
    const std::string installations = name(protocol);
    const std::string named = installations + kSinceSelection;
    if (driven.compare(0, named.size(), named) == 0)
        return std::string();
    return drivesAnotherWelder(installations, driven);
}

// weld_agent knows no welder for the machine it was given last: a new
// weld_agent, started when the installation is opened again, drives its
// default welder protocol; picking a machine it knows selects that one.
std::string InstallationsWelder::drivesNoWelder() const
{
    const std::string installation = m_machine.empty()
        ? std::string("the installation names no welding machine")
        : "the installation's machine is \"" + ShownText::of(m_machine) + "\"";
    return "weld_agent drives no welder, so no welder command of the run would be carried out: it was given a "
           "welding machine it knows no welder for ("
        + installation
        + "). Open the installation again, which starts weld_agent again with its default welder, or pick a "
          "machine weld_agent knows under Weld Machine Type";
}

// Another client of weld_agent has selected another welder, a welder
// address or a controller since the installation started it: a command
// would reach that welder, and not show on the installation's.
std::string InstallationsWelder::drivesAnotherWelder(const std::string& installations, const std::string& driven) const
{
    return "weld_agent drives another welder than the installation's: it drives " + driven
        + ", while the installation's welder, its machine \"" + ShownText::of(m_machine) + "\", is " + installations
        + " (another client of weld_agent changed the welder, its address or its controller). Open the installation "
          "again, which starts weld_agent again with the installation's welder";
}
