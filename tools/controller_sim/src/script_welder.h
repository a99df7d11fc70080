#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace controller_sim {

class ModbusRegistry;
class ScriptTimeline;
class SimulatedRobot;

// The welder as a running script sees it, in simulated time. Driven
// through the controller's I/O, its arc-success input follows the arc
// output after the strike delay; driven through the device service, the
// Modbus welder's arc-established input is held back for the strike delay.
// Faults from the admin port: the arc never strikes, or it is lost a given
// time after it struck. Welder state changes go to the timeline.
class ScriptWelder
{
public:
    struct Faults
    {
        double strikeDelay = 0.1;
        bool arcFails = false;
        std::optional<double> arcLostAfter;

        nlohmann::json toJson() const;
        // Takes "strike_delay" (s, 0-10), "arc_fails" (bool), "arc_lost_after"
        // (s or null); false with a reason for a bad value.
        bool update(const nlohmann::json& settings, std::string& why);
    };

    // The welder's ports as the script's preamble declares them; the
    // defaults are the installation's.
    struct Wiring
    {
        int arcOutput = 0;
        int gasOutput = 1;
        int detectionInput = 0;
        std::optional<int> wireOutput;
        std::optional<int> laserOutput;
        std::optional<int> currentOutput{0};
        std::optional<int> voltageOutput{1};
        bool declared = false; // the script declares the I/O ports itself
        // A declaration the controller cannot take (a number no port can
        // have), with its line; the run ends with it as an error.
        std::string problem;
        int problemLine = 0;

        static Wiring of(const std::string& script);
        // What an output port means to the welder ("arc", "gas", "wire",
        // "laser"), or "".
        std::string digitalRole(int port) const;
        std::string analogRole(int port) const;
    };

    ScriptWelder(SimulatedRobot& robot, ModbusRegistry& modbus, ScriptTimeline& timeline, Faults faults, Wiring wiring);

    const Wiring& wiring() const { return wiring_; }
    // Faults changed while the run goes on (a welder that breaks down during
    // a pause); they count from the next look at the welder.
    void setFaults(const Faults& faults) { faults_ = faults; }

    // The simulated time moved on to `now`.
    void advance(double now);
    // A digital output was switched by the script.
    void outputSwitched(int port, bool on, double now);
    // The device service was called: look at what the Modbus welders do now.
    void deviceCalled(double now);
    // Undoes what the simulation changed on the Modbus welders.
    void release();

private:
    struct DeviceArc
    {
        bool coil = false;
        std::optional<double> since;
        bool held = false; // arc_fails set by us
        bool lost = false;
    };

    bool ioArcPresent(double now) const;
    void holdDevice(const std::string& device, DeviceArc& arc, bool hold);

    SimulatedRobot& robot_;
    ModbusRegistry& modbus_;
    ScriptTimeline& timeline_;
    Faults faults_;
    const Wiring wiring_;

    std::optional<double> ioArcSince_;
    bool ioArcPresent_ = false;
    bool ioArcLost_ = false;

    std::map<std::string, DeviceArc> devices_;
    nlohmann::json lastDevices_ = nlohmann::json::object();
};

} // namespace controller_sim
