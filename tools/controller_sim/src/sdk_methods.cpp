/*
 * Fills a JSON-RPC server with the calls a client can make on the simulated controller.
 * registerAll adds the controller-wide reads itself and leaves the rest to four helpers grouped by
 * subject. Each handler is a lambda that refers to the controller or its Modbus registry and looks
 * up a robot by name where one is passed, so both must outlive the calls. Refusals come as an
 * error raised by fail(), as a result code, or, for the kinematics, as a status beside the values.
 */
#include "sdk_methods.h"

#include <cmath>

#include "jsonrpccxx/json_rpc2_server.h"
#include "method_handle.h"
#include "simulated_controller.h"
#include "velk_sdk/velk_exception.h"

namespace controller_sim {

using namespace tesk::common_interface;
using nlohmann::json;
using Values = std::vector<double>;
using Bank = SimulatedRobot::Bank;
using AnalogBank = SimulatedRobot::AnalogBank;

namespace {

// Looks the robot up anew for each call, so hiding it in the controller takes effect with the next
// request. Callers rely on a valid reference: an unknown or hidden name has to end in fail(),
// before the null pointer is dereferenced.
SimulatedRobot& robotNamed(SimulatedController& controller, const std::string& name)
{
    SimulatedRobot* robot = controller.findRobot(name);
    if (!robot)
        fail(UnknownName, "no robot named \"" + name + "\"");
    return *robot;
}

// Wrong length, non-finite value and bad index all become InvalidParameter here; the client does
// not learn which it was.
int codeOf(bool done)
{
    return done ? Success : InvalidParameter;
}

// Tests whether a value is present, not what it is: an output that is off arrives as an optional
// holding false and is returned as false, while index -1 arrives empty and raises the error.
template <typename T>
T valueOr(const std::optional<T>& value)
{
    if (!value)
        fail(InvalidParameter, "index out of range");
    return *value;
}

// A failed computation still gives a normal reply with an empty list, so a client has to look at
// the status before it uses the values.
json kinematicsResult(const Values& values, int status)
{
    return {{"values", values}, {"status", status}};
}

void registerIo(jsonrpccxx::JsonRpc2Server& s, SimulatedController& c)
{
    struct DigitalMethods
    {
        const char* get;
        // Null for the input banks: a client can read inputs but gets no call to set them.
        const char* set;
        Bank bank;
    };
    for (const DigitalMethods& m :
        {DigitalMethods{"getStandardDigitalOutput", "setStandardDigitalOutput", Bank::StandardDigitalOutput},
            DigitalMethods{"getStandardDigitalInput", nullptr, Bank::StandardDigitalInput},
            DigitalMethods{"getToolDigitalOutput", "setToolDigitalOutput", Bank::ToolDigitalOutput},
            DigitalMethods{"getToolDigitalInput", nullptr, Bank::ToolDigitalInput}}) {
        // Copied out of the table because the handlers run after the loop, when the entry m refers
        // to is gone.
        const Bank bank = m.bank;
        s.Add(m.get, methodHandle([&c, bank](std::string robot, int index) {
            return valueOr(robotNamed(c, robot).digital(bank, index));
        }));
        if (m.set) {
            s.Add(m.set, methodHandle([&c, bank](std::string robot, int index, bool value) {
                return codeOf(robotNamed(c, robot).setDigital(bank, index, value));
            }));
        }
    }
    s.Add("getStandardAnalogOutput", methodHandle([&c](std::string robot, int index) {
        return valueOr(robotNamed(c, robot).analog(AnalogBank::StandardOutput, index));
    }));
    s.Add("setStandardAnalogOutput", methodHandle([&c](std::string robot, int index, double value) {
        return codeOf(robotNamed(c, robot).setAnalog(AnalogBank::StandardOutput, index, value));
    }));
    s.Add("getStandardAnalogInput", methodHandle([&c](std::string robot, int index) {
        return valueOr(robotNamed(c, robot).analog(AnalogBank::StandardInput, index));
    }));
    s.Add("getToolAnalogInput", methodHandle([&c](std::string robot, int index) {
        return valueOr(robotNamed(c, robot).analog(AnalogBank::ToolInput, index));
    }));
    s.Add("setToolVoltageOutputDomain", methodHandle([&c](std::string robot, int volts) {
        return codeOf(robotNamed(c, robot).setToolVoltage(volts));
    }));
    s.Add("getToolVoltageOutputDomain",
        methodHandle([&c](std::string robot) { return robotNamed(c, robot).toolVoltage(); }));
}

void registerStateAndConfig(jsonrpccxx::JsonRpc2Server& s, SimulatedController& c)
{
    s.Add("getTcpPose", methodHandle([&c](std::string robot) { return robotNamed(c, robot).tcpPose(); }));
    s.Add("getJointPositions", methodHandle([&c](std::string robot) { return robotNamed(c, robot).joints(); }));
    s.Add("isSteady", methodHandle([&c](std::string robot) { return robotNamed(c, robot).isSteady(); }));
    s.Add("getTcpForceSensors", methodHandle([&c](std::string robot) { return robotNamed(c, robot).forceReading(); }));

    s.Add("getTcpOffset", methodHandle([&c](std::string robot) { return robotNamed(c, robot).tcpOffset(); }));
    s.Add("setTcpOffset", methodHandle([&c](std::string robot, Values offset) {
        return codeOf(robotNamed(c, robot).setTcpOffset(offset));
    }));
    s.Add("setPayload", methodHandle([&c](std::string robot, double mass, Values cog, Values aom, Values inertia) {
        return codeOf(robotNamed(c, robot).setPayload({mass, cog, aom, inertia}));
    }));
    // An unknown sensor counts as an unknown name rather than a bad parameter, so codeOf() does
    // not fit here.
    s.Add("selectTcpForceSensor", methodHandle([&c](std::string robot, std::string name) {
        return robotNamed(c, robot).selectForceSensor(name) ? static_cast<int>(Success) : static_cast<int>(UnknownName);
    }));
    s.Add("getTcpForceSensorPose",
        methodHandle([&c](std::string robot) { return robotNamed(c, robot).forceSensorPose(); }));
    s.Add("setTcpForceSensorPose", methodHandle([&c](std::string robot, Values pose) {
        return codeOf(robotNamed(c, robot).setForceSensorPose(pose));
    }));
    s.Add("getTcpForceOffset", methodHandle([&c](std::string robot) { return robotNamed(c, robot).forceOffset(); }));
    s.Add("setTcpForceOffset", methodHandle([&c](std::string robot, Values offset) {
        return codeOf(robotNamed(c, robot).setForceOffset(offset));
    }));

    // Starts the move and answers at once; a client sees the arrival by polling isSteady. The
    // acceleration is checked but does not shape the move. A bad one ends the && early, so the
    // robot is then neither looked up nor moved. The text in why is dropped and the client gets
    // the code alone.
    s.Add("moveJoint", methodHandle([&c](std::string robot, Values joints, double speed, double acceleration) {
        std::string why;
        return codeOf(
            std::isfinite(acceleration) && acceleration >= 0.0 && robotNamed(c, robot).moveJoints(joints, speed, why));
    }));
    s.Add("moveLine", methodHandle([&c](std::string robot, Values pose, double speed, double acceleration) {
        std::string why;
        return codeOf(
            std::isfinite(acceleration) && acceleration >= 0.0 && robotNamed(c, robot).moveToPose(pose, speed, why));
    }));
    s.Add("stopMove", methodHandle([&c](std::string robot) {
        robotNamed(c, robot).stop();
        return static_cast<int>(Success);
    }));

    s.Add("freedrive", methodHandle([&c](std::string robot, bool enable) {
        robotNamed(c, robot).setFreedrive(enable);
        return static_cast<int>(Success);
    }));
    s.Add("isFreedriveEnabled", methodHandle([&c](std::string robot) { return robotNamed(c, robot).freedrive(); }));
}

void registerAlgorithms(jsonrpccxx::JsonRpc2Server& s, SimulatedController& c)
{
    // Turns away a list such as [0, 0, 0] before it reaches the kinematics. The handlers capture
    // it by value because they outlive this function.
    auto sixFinite = [](const Values& v) {
        return v.size() == 6 && std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
    };
    s.Add("forwardKinematics", methodHandle([&c, sixFinite](std::string robot, Values joints) {
        SimulatedRobot& r = robotNamed(c, robot);
        if (!sixFinite(joints))
            return kinematicsResult({}, InvalidParameter);
        // The robot's present TCP offset goes into the result, so the same joints give another
        // pose once that offset is changed.
        return kinematicsResult(r.kinematics().forward(joints, r.tcpOffset()), Success);
    }));
    s.Add("inverseKinematics", methodHandle([&c, sixFinite](std::string robot, Values reference, Values pose) {
        SimulatedRobot& r = robotNamed(c, robot);
        if (!sixFinite(reference) || !sixFinite(pose))
            return kinematicsResult({}, InvalidParameter);
        const auto joints = r.kinematics().inverse(reference, pose, r.tcpOffset());
        // A pose without a solution gets the same status as malformed input.
        return joints ? kinematicsResult(*joints, Success) : kinematicsResult({}, InvalidParameter);
    }));
    s.Add("calibrateTcpForceSensor2",
        methodHandle([&c](std::string robot, std::vector<Values> forces, std::vector<Values> poses) {
            // Called only to raise the error for an unknown robot; the calibration uses nothing
            // but the passed forces and poses.
            robotNamed(c, robot);
            std::string why;
            const auto result = ForceCalibration::calibrate(forces, poses, why);
            if (!result)
                fail(InvalidParameter, "force-sensor calibration: " + why);
            return json{{"mass", result->mass}, {"com", result->com}, {"tcp_force_offset", result->offset},
                {"gravity_direction", result->gravityDirection}, {"error", result->error}};
        }));
}

// Apart from the checks written out below, these calls pass on what the registry returns, without
// going through codeOf().
void registerModbus(jsonrpccxx::JsonRpc2Server& s, SimulatedController& c)
{
    ModbusRegistry& m = c.modbus();
    s.Add("modbusAddSignal",
        methodHandle([&m](std::string device, int slave, int address, int type, std::string name, bool flag) {
            return m.addSignal(device, slave, address, type, name, flag);
        }));
    s.Add("modbusDeleteSignal", methodHandle([&m](std::string name) { return m.deleteSignal(name); }));
    s.Add("modbusGetSignalNames", methodHandle([&m]() { return m.signalNames(); }));
    s.Add("modbusSetOutputRunstate", methodHandle([&c, &m](std::string robot, std::string name, int runstate) {
        // The registry call takes no robot, so this lookup just refuses an unknown name before the
        // signal is touched.
        robotNamed(c, robot);
        return m.setOutputRunstate(name, runstate);
    }));
    s.Add("modbusSetOutputSignal",
        methodHandle([&m](std::string name, int value) { return m.setOutputSignal(name, value); }));
    s.Add("modbusSetSignalUpdateFrequency",
        methodHandle([&m](std::string name, int frequency) { return m.setUpdateFrequency(name, frequency); }));
    s.Add("modbusGetSignalStatus", methodHandle([&m](std::string name) {
        int value = 0, code = 0;
        // The reply is the bare value, so a failure has to be raised instead; it carries the code
        // the registry wrote to its last argument.
        if (!m.signalStatus(name, value, code))
            fail(code, "no Modbus signal named \"" + name + "\"");
        return value;
    }));
    s.Add("modbusSendCustomCommand",
        methodHandle([&m](std::string device, int slave, int function, std::vector<int> data) {
            std::vector<uint8_t> bytes;
            for (int b : data) {
                // Checked before narrowing, since the cast alone would turn 256 into 0 and -1 into
                // 255. One bad entry refuses the whole command before anything is sent.
                if (b < 0 || b > 255)
                    return static_cast<int>(InvalidParameter);
                bytes.push_back(static_cast<uint8_t>(b));
            }
            return m.sendCustomCommand(device, slave, function, bytes);
        }));
}

} // namespace

// Runs in the controller's constructor, before a port is open, so no request meets a half-filled
// table.
void SdkMethods::registerAll(jsonrpccxx::JsonRpc2Server& s, SimulatedController& c)
{
    s.Add("getRuntimeStatus", methodHandle([&c]() { return c.runtimeStatus(); }));
    s.Add("getRobotNames", methodHandle([&c]() { return c.robotNames(); }));
    registerIo(s, c);
    registerStateAndConfig(s, c);
    registerAlgorithms(s, c);
    registerModbus(s, c);
}

} // namespace controller_sim
