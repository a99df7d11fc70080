#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulated_welder.h"

namespace controller_sim {

// The controller's registry of named Modbus signals and the devices behind
// them. Every device key ("<ip>,<port>") is served by a simulated welder,
// created when a signal or command first names it. Answers are the SDK's
// result codes. Thread-safe.
class ModbusRegistry
{
public:
    struct Signal
    {
        std::string device;
        int slave = 1;
        int address = 0;
        int type = 0; // 0 input, 1 output, 2 input register, 3 holding register
        int runstate = 0;
        int frequency = 10; // refreshes per second
    };

    struct CustomCommand
    {
        std::string device;
        int slave = 0;
        int function = 0;
        std::vector<uint8_t> data;
        int result = 0;
    };

    int addSignal(const std::string& device, int slave, int address, int type, const std::string& name, bool flag);
    int deleteSignal(const std::string& name);
    std::vector<std::string> signalNames() const;
    std::optional<Signal> signal(const std::string& name) const;
    int setOutputRunstate(const std::string& name, int runstate);
    int setOutputSignal(const std::string& name, int value);
    int setUpdateFrequency(const std::string& name, int frequency);
    // The signal's value, registers as signed 16-bit numbers; false with a
    // result code in `code` when there is none.
    bool signalStatus(const std::string& name, int& value, int& code) const;
    int sendCustomCommand(const std::string& device, int slave, int function, const std::vector<uint8_t>& data);

    // For the admin port.
    nlohmann::json describe() const;
    // Faults and forced readings of the welder at `device`: "arc_fails",
    // "communication_ready" (booleans), "current_register",
    // "voltage_register" (0-65535 to force the measured register, null to
    // let it follow the set-point again).
    int setWelder(const std::string& device, const nlohmann::json& settings);
    void clearCommandLog();
    void clear();

private:
    SimulatedWelder& welder(const std::string& device);
    // Sets a coil of the welder at `device` and records the write.
    void writeCoil(const std::string& device, int address, bool on);
    // The signal's value as modbusGetSignalStatus answers it.
    int valueOf(const Signal& signal) const;

    mutable std::mutex mutex_;
    std::map<std::string, Signal> signals_;
    std::map<std::string, SimulatedWelder> welders_;
    std::vector<CustomCommand> commands_;
    // Every coil write, on the machine's monotonic clock, so that a test
    // can tell when a welder output went on and off, also across a time
    // the controller was stopped.
    struct CoilWrite
    {
        std::string device;
        int address = 0;
        bool on = false;
        long long atMs = 0;
    };
    std::deque<CoilWrite> coilWrites_;
};

} // namespace controller_sim
