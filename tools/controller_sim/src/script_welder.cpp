/*
 * Follows a simulated welder's arc in simulated time and writes each change it sees to the
 * timeline. Two paths exist side by side. On the I/O path, outputSwitched notes when the arc
 * output went on and advance drives the detection input from that time. On the Modbus path,
 * deviceCalled compares the registry's devices with the previous look, and advance ends the hold
 * put on a device once its strike delay is over. Wiring::of reads from the script's text whether
 * the I/O path works at all. There is no timer and no lock here: state moves only when a call
 * brings a new time, and release belongs at the end.
 */
#include "script_welder.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "modbus_registry.h"
#include "script_timeline.h"
#include "simulated_robot.h"
#include "simulated_welder.h"

namespace controller_sim {

namespace {

constexpr int kWireInchingCoil = 9;
constexpr int kWireRetractCoil = 10;

std::string coilName(int address)
{
    switch (address) {
    case SimulatedWelder::kArcCoil:
        return "arc";
    case 1:
        return "robot ready";
    case SimulatedWelder::kGasCoil:
        return "gas";
    case kWireInchingCoil:
        return "wire inching";
    case kWireRetractCoil:
        return "wire retract";
    case 11:
        return "fault reset";
    default:
        return "coil " + std::to_string(address);
    }
}

// A coil or register address as the registry's description names it.
int addressOf(const std::string& key)
{
    // from_chars leaves the value alone when it fails, so a key without a leading number, or one
    // too large for an int, comes back as -1.
    int address = -1;
    std::from_chars(key.data(), key.data() + key.size(), address);
    return address;
}

std::string registerName(const std::string& address)
{
    if (address == std::to_string(SimulatedWelder::kCurrentSetPoint))
        return "current set-point";
    if (address == std::to_string(SimulatedWelder::kVoltageSetPoint))
        return "voltage set-point";
    return "holding register " + address;
}

// The newline is missing because Wiring::of has already split the text there; the carriage return
// is listed so that scripts with CRLF line ends parse too. Plain comparisons take any byte,
// whereas std::isspace must not be given a negative char.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A preamble line "local NAME = INTEGER": the name, and the number when it
// fits an int. Parsed by hand: the line is the script's, of any length.
std::optional<std::pair<std::string, std::optional<int>>> portDeclaration(std::string_view line)
{
    // Example: "local arc_port = 3" gives ("arc_port", 3), and "local arc_port = 99999999999"
    // gives the name with an empty number, which the caller reports. An empty result means that
    // the line is no such declaration, as with "local arc_port = 3 -- main", where text follows
    // the digits.
    line = trimmed(line);
    constexpr std::string_view local = "local";
    // The size is compared before the character after the word is read, since the trimmed line may
    // end right there. That character must be blank, or "localarc_port" would pass.
    if (line.substr(0, local.size()) != local || line.size() == local.size() || !isBlank(line[local.size()]))
        return std::nullopt;
    line = trimmed(line.substr(local.size()));
    size_t nameEnd = 0;
    // Only lower-case letters and underscores count as a name. With "arc_port2 = 3" the scan stops
    // at the 2, which is not the equals sign expected next, so the line is passed over.
    while (nameEnd < line.size() && ((line[nameEnd] >= 'a' && line[nameEnd] <= 'z') || line[nameEnd] == '_'))
        ++nameEnd;
    if (nameEnd == 0)
        return std::nullopt;
    const std::string name(line.substr(0, nameEnd));
    line = trimmed(line.substr(nameEnd));
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    const std::string_view number = trimmed(line.substr(1));
    // A lone minus sign, like an empty value, has no digits after the sign and is refused below.
    const size_t sign = !number.empty() && number.front() == '-' ? 1 : 0;
    if (number.size() == sign)
        return std::nullopt;
    for (size_t i = sign; i < number.size(); ++i)
        if (number[i] < '0' || number[i] > '9')
            return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The text is known to be all digits by now, so a failure here means that the number does not
    // fit an int.
    if (error != std::errc() || end != number.data() + number.size())
        return std::make_pair(name, std::optional<int>());
    return std::make_pair(name, std::optional<int>(value));
}

} // namespace

// A missing arc_lost_after is written as null, which update() reads back as "never lost".
nlohmann::json ScriptWelder::Faults::toJson() const
{
    return {{"strike_delay", strikeDelay}, {"arc_fails", arcFails},
        {"arc_lost_after", arcLostAfter ? nlohmann::json(*arcLostAfter) : nlohmann::json()}};
}

bool ScriptWelder::Faults::update(const nlohmann::json& settings, std::string& why)
{
    if (!settings.is_object()) {
        why = "the welder settings must be an object";
        return false;
    }
    // Settings are collected in a copy and taken over only when all of them are good:
    // {"strike_delay": 0.5, "arc_fails": 1} changes nothing, because 1 is not a boolean. Keys left
    // out keep their present value.
    Faults next = *this;
    for (const auto& [key, value] : settings.items()) {
        if (key == "strike_delay" && value.is_number() && value.get<double>() >= 0.0 && value.get<double>() <= 10.0)
            next.strikeDelay = value.get<double>();
        else if (key == "arc_fails" && value.is_boolean())
            next.arcFails = value.get<bool>();
        else if (key == "arc_lost_after" && value.is_null())
            next.arcLostAfter.reset();
        else if (key == "arc_lost_after" && value.is_number() && value.get<double>() >= 0.0)
            next.arcLostAfter = value.get<double>();
        else {
            why = "bad welder setting '" + key + "'";
            return false;
        }
    }
    *this = next;
    return true;
}

// Goes through the whole text, not just its head, so a later declaration of the same name replaces
// an earlier one. Lines are counted from 1, and a last line without a newline is read as well.
ScriptWelder::Wiring ScriptWelder::Wiring::of(const std::string& script)
{
    Wiring wiring;
    size_t start = 0;
    int lineNumber = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size();
        const std::string_view line(script.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        const auto declaration = portDeclaration(line);
        if (!declaration)
            continue;
        const auto& [name, number] = *declaration;
        // Only the first such declaration is kept, whatever its name: names that are not ports
        // count here too.
        if (!number) {
            if (wiring.problem.empty()) {
                wiring.problem = name + " is not a port number";
                wiring.problemLine = lineNumber;
            }
            continue;
        }
        const int port = *number;
        if (name == "arc_port")
            wiring.arcOutput = port, wiring.declared = true;
        else if (name == "gas_port")
            wiring.gasOutput = port;
        else if (name == "wire_port")
            wiring.wireOutput = port;
        else if (name == "arc_detection_port")
            wiring.detectionInput = port;
        else if (name == "given_current_port")
            wiring.currentOutput = port;
        else if (name == "given_voltage_port")
            wiring.voltageOutput = port;
        else if (name == "laser_arc_start_output_io")
            wiring.laserOutput = port, wiring.declared = true;
        else if (name == "peak_power_io")
            wiring.currentOutput = port;
        else if (name == "scanning_frequency_io")
            wiring.voltageOutput = port;
    }
    return wiring;
}

std::string ScriptWelder::Wiring::digitalRole(int port) const
{
    // The laser is asked first because arcOutput always has a value: with a laser declared on port
    // 0 and the arc left at its default 0, port 0 is "laser".
    if (laserOutput && port == *laserOutput)
        return "laser";
    if (port == arcOutput)
        return "arc";
    if (port == gasOutput)
        return "gas";
    if (wireOutput && port == *wireOutput)
        return "wire";
    return "";
}

std::string ScriptWelder::Wiring::analogRole(int port) const
{
    // Laser and arc scripts share the same two fields, so the declared laser output decides what
    // they are called.
    const bool laser = laserOutput.has_value();
    if (currentOutput && port == *currentOutput)
        return laser ? "peak power" : "current set-point";
    if (voltageOutput && port == *voltageOutput)
        return laser ? "scanning frequency" : "voltage set-point";
    return "";
}

ScriptWelder::ScriptWelder(
    SimulatedRobot& robot, ModbusRegistry& modbus, ScriptTimeline& timeline, Faults faults, Wiring wiring)
    : robot_(robot)
    , modbus_(modbus)
    , timeline_(timeline)
    , faults_(faults)
    , wiring_(wiring)
{ }

// Worked out afresh from the switch-on time and the present faults, so changed faults apply to a
// burning arc as well. With the output on at 2.0 s, a delay of 0.1 s and a loss after 0.5 s, the
// arc is present from 2.1 s until just before 2.6 s.
bool ScriptWelder::ioArcPresent(double now) const
{
    if (!ioArcSince_ || faults_.arcFails)
        return false;
    const double struck = *ioArcSince_ + faults_.strikeDelay;
    if (now < struck)
        return false;
    return !(faults_.arcLostAfter && now >= struck + *faults_.arcLostAfter);
}

void ScriptWelder::advance(double now)
{
    if (wiring_.declared && !wiring_.laserOutput) {
        const bool present = ioArcPresent(now);
        // The input is written only when the answer changes, which also keeps the timeline to one
        // event per change.
        if (present != ioArcPresent_) {
            ioArcPresent_ = present;
            robot_.setDigital(SimulatedRobot::Bank::StandardDigitalInput, wiring_.detectionInput, present);
            // With the output still on, the arc was lost to a fault; with the switch-on time
            // already cleared, the script ended it.
            const bool lost = !present && ioArcSince_.has_value();
            timeline_.record(now, "welder", 0,
                present    ? "arc established"
                    : lost ? "arc lost"
                           : "arc gone",
                {{"arc", present}});
        }
    }
    for (auto& [device, arc] : devices_) {
        if (!arc.coil || !arc.since)
            continue;
        const double struck = *arc.since + faults_.strikeDelay;
        // Ending the hold lets the Modbus welder report its arc. This comes before the loss check,
        // so a step in time past both moments records "established" and then "lost", in that
        // order.
        if (arc.held && !faults_.arcFails && !arc.lost && now >= struck) {
            holdDevice(device, arc, false);
            timeline_.record(now, "welder", 0, "arc established (" + device + ")", {{"arc", true}});
        }
        if (!arc.lost && !faults_.arcFails && faults_.arcLostAfter && now >= struck + *faults_.arcLostAfter) {
            // Stays set until the coil is switched on anew, so one arc is lost only once and is
            // not established again.
            arc.lost = true;
            holdDevice(device, arc, true);
            timeline_.record(now, "welder", 0, "arc lost (" + device + ")", {{"arc", false}});
        }
    }
}

void ScriptWelder::outputSwitched(int port, bool on, double now)
{
    if (!wiring_.declared || wiring_.laserOutput || port != wiring_.arcOutput)
        return;
    // A repeated "on" keeps the first time; otherwise it would start the strike delay over.
    if (on && !ioArcSince_) {
        ioArcSince_ = now;
        if (faults_.arcFails)
            timeline_.record(now, "welder", 0, "arc does not strike (injected fault)", {{"arc", false}});
    } else if (!on) {
        ioArcSince_.reset();
    }
    // Looks at once, so the input drops at the moment of switching off, and with a strike delay of
    // 0 the arc is there immediately.
    advance(now);
}

void ScriptWelder::deviceCalled(double now)
{
    const nlohmann::json devices = modbus_.describe().value("devices", nlohmann::json::object());
    for (const auto& [device, state] : devices.items()) {
        const nlohmann::json before = lastDevices_.value(device, nlohmann::json::object());
        const nlohmann::json coils = state.value("coils", nlohmann::json::object());
        const nlohmann::json oldCoils = before.value("coils", nlohmann::json::object());
        for (const auto& [address, value] : coils.items()) {
            // A coil not seen before counts as off, so one found off records nothing. A register
            // has no such default: its first value is recorded, even 0.
            if (oldCoils.value(address, false) == value.get<bool>())
                continue;
            const int a = addressOf(address);
            timeline_.record(now, "welder", 0, coilName(a) + (value.get<bool>() ? " on" : " off") + " (" + device + ")",
                {{"device", device}, {"coil", a}, {"value", value}});
        }
        const nlohmann::json registers = state.value("holding_registers", nlohmann::json::object());
        const nlohmann::json oldRegisters = before.value("holding_registers", nlohmann::json::object());
        for (const auto& [address, value] : registers.items()) {
            if (oldRegisters.contains(address) && oldRegisters[address] == value)
                continue;
            timeline_.record(now, "welder", 0,
                registerName(address) + " " + std::to_string(value.get<int>()) + " (" + device + ")",
                {{"device", device}, {"register", addressOf(address)}, {"value", value}});
        }
        DeviceArc& arc = devices_[device];
        const bool coil = coils.value(std::to_string(SimulatedWelder::kArcCoil), false);
        // Only a change of the coil starts or ends an arc. Other calls to the device find the coil
        // as it was and leave the running delay alone.
        if (coil && !arc.coil) {
            arc.since = now;
            arc.lost = false;
            holdDevice(device, arc, true); // until the arc strikes
            if (faults_.arcFails)
                timeline_.record(now, "welder", 0, "arc does not strike (injected fault)", {{"arc", false}});
        } else if (!coil && arc.coil) {
            arc.since.reset();
            holdDevice(device, arc, false);
        }
        arc.coil = coil;
    }
    // Replaced only after the loop, which still needs the previous look for its comparisons.
    lastDevices_ = devices;
    advance(now);
}

void ScriptWelder::holdDevice(const std::string& device, DeviceArc& arc, bool hold)
{
    // The registry is called only on a change, so a device that was never held is never touched by
    // a release.
    if (arc.held == hold)
        return;
    arc.held = hold;
    modbus_.setWelder(device, {{"arc_fails", hold}});
}

// A second call does nothing more. The switch-on time is kept, so an advance after this could
// raise the detection input again while the arc output is on.
void ScriptWelder::release()
{
    for (auto& [device, arc] : devices_)
        holdDevice(device, arc, false);
    if (ioArcPresent_) {
        robot_.setDigital(SimulatedRobot::Bank::StandardDigitalInput, wiring_.detectionInput, false);
        ioArcPresent_ = false;
    }
}

} // namespace controller_sim
