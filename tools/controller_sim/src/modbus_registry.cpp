/*
 * Keeps named Modbus signals and one simulated welder per device key, and carries reads and writes
 * between them. A name leads to its signal, whose device, type and address pick the coil or
 * register of a welder; custom commands and welder settings go to a device directly, without a
 * name. One mutex guards the signals, the welders and both logs. The methods called from outside
 * take it, while welder(), valueOf() and writeCoil() rely on their caller holding it: std::mutex
 * is not recursive, so they must not lock again.
 */
#include "modbus_registry.h"

#include <chrono>

#include "velk_sdk/velk_exception.h"

namespace controller_sim {

using namespace tesk::common_interface;
using nlohmann::json;

namespace {

// The two logs fill up differently: the command log keeps its first entries and takes no more, the
// coil log drops its oldest.
constexpr size_t kCommandLogLimit = 10000;
constexpr size_t kCoilWriteLimit = 10000;

bool hostCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == ':'
        || c == '-';
}

// "<host>,<port>": up to 253 host characters (a DNS name's limit), one
// comma, one to five digits. Checked by hand: std::regex matches
// recursively, one stack frame per character, and a long key would overflow
// the stack.
bool validDeviceKey(const std::string& device)
{
    const auto comma = device.find(',');
    // The comma's position is also the host's length, so this refuses an empty host and one of
    // more than 253 characters.
    if (comma == std::string::npos || comma == 0 || comma > 253)
        return false;
    for (size_t i = 0; i < comma; ++i) {
        if (!hostCharacter(device[i]))
            return false;
    }
    // For "welder,502" the comma is at 6 and the size is 10, which leaves 3 digits. As the first
    // comma was found, a second one lands in this part and fails the digit check.
    const size_t digits = device.size() - comma - 1;
    if (digits < 1 || digits > 5)
        return false;
    for (size_t i = comma + 1; i < device.size(); ++i) {
        if (device[i] < '0' || device[i] > '9')
            return false;
    }
    return true;
}

} // namespace

SimulatedWelder& ModbusRegistry::welder(const std::string& device)
{
    // An unknown key gets a new welder in its default state, so callers check the key first and
    // hold the mutex.
    return welders_[device];
}

int ModbusRegistry::addSignal(
    const std::string& device, int slave, int address, int type, const std::string& name, bool flag)
{
    if (!validDeviceKey(device) || slave < 0 || slave > 247 || address < 0 || address > 65535 || type < 0 || type > 3
        || name.empty() || flag)
        return InvalidParameter;
    std::lock_guard<std::mutex> lock(mutex_);
    // A name already taken is refused, not replaced: the first signal keeps its device, address
    // and settings.
    if (signals_.count(name))
        return InvalidParameter;
    Signal s;
    s.device = device;
    s.slave = slave;
    s.address = address;
    s.type = type;
    signals_.emplace(name, s);
    // Creates the device's welder now, so describe() lists the device before anything is written
    // to it.
    welder(device);
    return Success;
}

int ModbusRegistry::deleteSignal(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the name goes. The device's welder keeps its coils and registers, so a signal added
    // again finds them as they were.
    return signals_.erase(name) ? Success : UnknownName;
}

std::vector<std::string> ModbusRegistry::signalNames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const auto& entry : signals_)
        names.push_back(entry.first);
    return names;
}

// Returns a copy, which stays valid after the lock is released even if another thread deletes the
// signal.
std::optional<ModbusRegistry::Signal> ModbusRegistry::signal(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = signals_.find(name);
    return it == signals_.end() ? std::nullopt : std::optional<Signal>(it->second);
}

int ModbusRegistry::setOutputRunstate(const std::string& name, int runstate)
{
    // The range is checked before the name, so a bad run state on an unknown name answers
    // InvalidParameter, not UnknownName.
    if (runstate < 0 || runstate > 3)
        return InvalidParameter;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = signals_.find(name);
    if (it == signals_.end())
        return UnknownName;
    if (it->second.type != 1)
        return InvalidParameter;
    it->second.runstate = runstate;
    return Success;
}

// Type 1 is written as a coil, where any value but 0 means on, and type 3 as a holding register;
// the other types answer InvalidParameter.
int ModbusRegistry::setOutputSignal(const std::string& name, int value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = signals_.find(name);
    if (it == signals_.end())
        return UnknownName;
    const Signal& s = it->second;
    if (s.type == 1) {
        writeCoil(s.device, s.address, value != 0);
        return Success;
    }
    if (s.type == 3) {
        // The range takes both the signed and the unsigned reading of 16 bits: -1 and 65535 store
        // the same bits, 0xFFFF. valueOf() reads them back signed, so 65535 returns as -1 and
        // 40000 as -25536.
        if (value < -32768 || value > 65535)
            return InvalidParameter;
        welder(s.device).setHoldingRegister(s.address, static_cast<uint16_t>(value & 0xFFFF));
        return Success;
    }
    return InvalidParameter; // inputs are read only
}

int ModbusRegistry::setUpdateFrequency(const std::string& name, int frequency)
{
    if (frequency < 1 || frequency > 1000)
        return InvalidParameter;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = signals_.find(name);
    if (it == signals_.end())
        return UnknownName;
    it->second.frequency = frequency;
    return Success;
}

// `code` is set either way; `value` is left untouched when the name is unknown.
bool ModbusRegistry::signalStatus(const std::string& name, int& value, int& code) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = signals_.find(name);
    if (it == signals_.end()) {
        code = UnknownName;
        return false;
    }
    value = valueOf(it->second);
    code = Success;
    return true;
}

int ModbusRegistry::valueOf(const Signal& s) const
{
    // Looks the device up without creating it, as welder() would; a device with no welder reads
    // like one in its default state.
    const auto device = welders_.find(s.device);
    const SimulatedWelder none;
    const SimulatedWelder& w = device == welders_.end() ? none : device->second;
    switch (s.type) {
    case 0:
        return w.discreteInput(s.address) ? 1 : 0;
    case 1:
        return w.coil(s.address) ? 1 : 0;
    case 2:
        // Registers are read as signed 16-bit numbers, whereas describe() shows the raw unsigned
        // ones under its devices.
        return static_cast<int16_t>(w.inputRegister(s.address));
    default:
        return static_cast<int16_t>(w.holdingRegister(s.address));
    }
}

int ModbusRegistry::sendCustomCommand(
    const std::string& device, int slave, int function, const std::vector<uint8_t>& data)
{
    int result = Success;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!validDeviceKey(device) || slave < 0 || slave > 247) {
        result = InvalidParameter;
    } else if (function == 6 && data.size() == 4) { // write single register
        // Address and value each come high byte first: the bytes 0, 10, 1, 44 set register 10 to 1
        // * 256 + 44 = 300.
        welder(device).setHoldingRegister((data[0] << 8) | data[1], static_cast<uint16_t>((data[2] << 8) | data[3]));
    } else if (function == 5 && data.size() == 4) { // write single coil: FF 00 on, 00 00 off
        // Goes through writeCoil(), so a coil switched by a raw command appears in the coil log
        // like one switched by name.
        writeCoil(device, (data[0] << 8) | data[1], data[2] == 0xFF);
    } else {
        result = InvalidParameter;
    }
    // Refused commands are logged too, with their result. A full log does not stop a command from
    // taking effect.
    if (commands_.size() < kCommandLogLimit)
        commands_.push_back({device, slave, function, data, result});
    return result;
}

json ModbusRegistry::describe() const
{
    // Held for the whole description, so signals, devices and logs show the same moment; valueOf()
    // below depends on it.
    std::lock_guard<std::mutex> lock(mutex_);
    json signals = json::object();
    for (const auto& [name, s] : signals_) {
        signals[name] = {{"device", s.device}, {"slave", s.slave}, {"address", s.address}, {"type", s.type},
            {"runstate", s.runstate}, {"frequency", s.frequency}, {"value", valueOf(s)}};
    }
    json devices = json::object();
    for (const auto& [key, w] : welders_) {
        json coils = json::object(), holding = json::object();
        // JSON object keys are texts, so coil 10 appears under "10".
        for (const auto& [address, on] : w.coils())
            coils[std::to_string(address)] = on;
        for (const auto& [address, v] : w.holdingRegisters())
            holding[std::to_string(address)] = v;
        devices[key] = {{"coils", coils}, {"holding_registers", holding},
            {"arc_established", w.discreteInput(SimulatedWelder::kArcEstablishedInput)},
            {"communication_ready", w.communicationReady()}, {"arc_fails", w.arcFails()},
            {"measured_current_register", w.inputRegister(SimulatedWelder::kMeasuredCurrent)},
            {"measured_voltage_register", w.inputRegister(SimulatedWelder::kMeasuredVoltage)}};
    }
    json commands = json::array();
    for (const CustomCommand& c : commands_)
        commands.push_back({{"device", c.device}, {"slave", c.slave}, {"function", c.function}, {"data", c.data},
            {"result", c.result}});
    json coilWrites = json::array();
    for (const CoilWrite& w : coilWrites_)
        coilWrites.push_back({{"device", w.device}, {"address", w.address}, {"on", w.on}, {"t_ms", w.atMs}});
    return {{"signals", signals}, {"devices", devices}, {"custom_commands", commands}, {"coil_writes", coilWrites}};
}

int ModbusRegistry::setWelder(const std::string& device, const json& settings)
{
    if (!validDeviceKey(device) || !settings.is_object())
        return InvalidParameter;
    // Every setting is checked before the first is applied, so a refused request changes nothing
    // and creates no welder. An unknown key refuses the whole request.
    for (const auto& [key, value] : settings.items()) {
        const bool flag = key == "arc_fails" || key == "communication_ready";
        const bool reg = key == "current_register" || key == "voltage_register";
        if (flag && !value.is_boolean())
            return InvalidParameter;
        // A register takes null or a whole number from 0 to 65535, which makes the narrowing to
        // uint16_t below lossless.
        if (reg && !value.is_null()
            && !(value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= 65535))
            return InvalidParameter;
        if (!flag && !reg)
            return InvalidParameter;
    }
    // Null becomes an empty optional, which keeps it apart from a forced value of 0.
    auto forced = [](const json& value) {
        return value.is_null() ? std::optional<uint16_t>() : std::optional<uint16_t>(value.get<uint16_t>());
    };
    std::lock_guard<std::mutex> lock(mutex_);
    SimulatedWelder& w = welder(device);
    // A key that is absent leaves its setting as it is, so a request may change just one of them.
    if (settings.contains("arc_fails"))
        w.setArcFails(settings["arc_fails"].get<bool>());
    if (settings.contains("communication_ready"))
        w.setCommunicationReady(settings["communication_ready"].get<bool>());
    if (settings.contains("current_register"))
        w.forceMeasuredCurrent(forced(settings["current_register"]));
    if (settings.contains("voltage_register"))
        w.forceMeasuredVoltage(forced(settings["voltage_register"]));
    return Success;
}

// Makes room in the command log again; the coil log stays and is emptied by clear().
void ModbusRegistry::clearCommandLog()
{
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
}

void ModbusRegistry::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    signals_.clear();
    // Drops coils, registers and settings with the welders; a device used again starts from the
    // default state.
    welders_.clear();
    commands_.clear();
    coilWrites_.clear();
}

void ModbusRegistry::writeCoil(const std::string& device, int address, bool on)
{
    welder(device).setCoil(address, on);
    // Steady time does not jump when the system clock is set, but its zero is arbitrary: t_ms
    // serves for order and intervals, not as a time of day.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Each write is logged, even one that leaves the coil as it was.
    coilWrites_.push_back({device, address, on, now.count()});
    if (coilWrites_.size() > kCoilWriteLimit)
        coilWrites_.pop_front();
}

} // namespace controller_sim
