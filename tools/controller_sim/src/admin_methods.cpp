/*
 * Gives a JSON-RPC server the handlers through which tests read and steer the simulated
 * controller. Each handler is a small lambda that checks what it must, passes the call to the
 * controller, its robot, text port or Modbus part, and turns the outcome into JSON. Refusals take
 * two forms: InvalidParameter as the plain result, or fail() with a text where the robot gives a
 * reason. The lambdas hold references, so the controller must outlive the server's use of them.
 */
#include "admin_methods.h"

#include <cmath>
#include <ctime>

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

// The longest delay setResponseDelay takes, one minute; the limit itself is still accepted.
constexpr int kMaxResponseDelayMs = 60000;

// Turns the robot's yes or no into the result code a caller sees, for setters that give no reason.
int codeOf(bool done)
{
    return done ? Success : InvalidParameter;
}

// Reads inputs or outputs 0 to count - 1 of one bank. An index without a value is listed as false,
// so the list has count entries and a position in it is the signal's index.
json digitalList(const SimulatedRobot& r, Bank bank, int count)
{
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(r.digital(bank, i).value_or(false));
    return list;
}

// As digitalList, with 0.0 for an index without a value.
json analogList(const SimulatedRobot& r, AnalogBank bank, int count)
{
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(r.analog(bank, i).value_or(0.0));
    return list;
}

// Builds the robot part of getState. Whether the robot is listed comes in as an argument because
// the controller keeps that, not the robot.
json robotState(const SimulatedRobot& r, bool listed)
{
    // Payload and load are each copied once, so the fields written from one of them belong to the
    // same reading.
    const SimulatedRobot::Payload payload = r.payload();
    const ForceCalibration::Load load = r.toolLoad();
    return {
        {"name", r.name()},
        {"listed", listed},
        {"joints", r.joints()},
        {"tcp_pose", r.tcpPose()},
        {"steady", r.isSteady()},
        {"tcp_offset", r.tcpOffset()},
        {"payload", {{"mass", payload.mass}, {"cog", payload.cog}, {"aom", payload.aom}, {"inertia", payload.inertia}}},
        {"force_sensor", r.forceSensor()},
        {"force_sensor_pose", r.forceSensorPose()},
        {"force_offset", r.forceOffset()},
        {"force_reading", r.forceReading()},
        {"tool_load", {{"mass", load.mass}, {"com", load.com}}},
        {"sensor_bias", r.sensorBias()},
        {"freedrive", r.freedrive()},
        {"io",
            {{"standard_digital_inputs", digitalList(r, Bank::StandardDigitalInput, SimulatedRobot::kStandardDigital)},
                {"standard_digital_outputs",
                    digitalList(r, Bank::StandardDigitalOutput, SimulatedRobot::kStandardDigital)},
                {"standard_analog_inputs", analogList(r, AnalogBank::StandardInput, SimulatedRobot::kStandardAnalog)},
                {"standard_analog_outputs", analogList(r, AnalogBank::StandardOutput, SimulatedRobot::kStandardAnalog)},
                {"tool_digital_inputs", digitalList(r, Bank::ToolDigitalInput, SimulatedRobot::kToolDigital)},
                {"tool_digital_outputs", digitalList(r, Bank::ToolDigitalOutput, SimulatedRobot::kToolDigital)},
                {"tool_analog_inputs", analogList(r, AnalogBank::ToolInput, SimulatedRobot::kToolAnalog)},
                {"tool_voltage", r.toolVoltage()}}},
    };
}

// Writes a time in UTC to the second, for example 2023-11-14T22:13:20Z for 1700000000 s after the
// epoch. Words that arrive within one second can thus show the same time.
std::string isoTime(std::chrono::system_clock::time_point at)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would share a static one between
    // threads.
    gmtime_r(&t, &utc);
    // The text takes 20 characters and its terminating zero.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace

void AdminMethods::registerAll(jsonrpccxx::JsonRpc2Server& s, SimulatedController& c)
{
    // Bound once, so the robot handlers keep using this very object; it has to stay in place as
    // long as the controller does.
    SimulatedRobot& r = c.robot();

    s.Add("getState", methodHandle([&c, &r]() {
        SessionTable& sessions = c.sessions();
        return json{{"runtime_status", c.runtimeStatus()}, {"server_version", c.serverVersion()},
            {"response_delay_ms", c.responseDelayMs()}, {"robot", robotState(r, c.robotListed())},
            {"sessions",
                {{"active", sessions.sessions()}, {"accepted_logins", sessions.acceptedLogins()},
                    {"refused_logins", sessions.refusedLogins()}}},
            {"text_port_connections", c.textPort().connections()}, {"sdk_requests", c.sdkRequests()}};
    }));

    // The number is passed on unchecked here, so a test can set a status of its choice.
    s.Add("setRuntimeStatus", methodHandle([&c](int status) {
        c.setRuntimeStatus(status);
        return static_cast<int>(Success);
    }));
    s.Add("setRobotListed", methodHandle([&c](bool listed) {
        c.setRobotListed(listed);
        return static_cast<int>(Success);
    }));
    s.Add("setServerVersion", methodHandle([&c](std::string version) {
        c.setServerVersion(version);
        return static_cast<int>(Success);
    }));
    s.Add("setResponseDelay", methodHandle([&c](int ms) {
        // 0 and 60000 pass; -1 and 60001 are answered with InvalidParameter and leave the delay as
        // it was.
        if (ms < 0 || ms > kMaxResponseDelayMs)
            return static_cast<int>(InvalidParameter);
        c.setResponseDelayMs(ms);
        return static_cast<int>(Success);
    }));

    // Inputs come from the outside world, so only the admin port sets them.
    s.Add("setStandardDigitalInput", methodHandle([&r](int index, bool value) {
        // The index is not checked here: setDigital reports whether it took the value, and codeOf
        // makes false an InvalidParameter.
        return codeOf(r.setDigital(Bank::StandardDigitalInput, index, value));
    }));
    s.Add("setToolDigitalInput", methodHandle([&r](int index, bool value) {
        return codeOf(r.setDigital(Bank::ToolDigitalInput, index, value));
    }));
    s.Add("setStandardAnalogInput", methodHandle([&r](int index, double value) {
        return codeOf(r.setAnalog(AnalogBank::StandardInput, index, value));
    }));
    s.Add("setToolAnalogInput", methodHandle([&r](int index, double value) {
        return codeOf(r.setAnalog(AnalogBank::ToolInput, index, value));
    }));

    s.Add("moveJoints", methodHandle([&r](Values joints, double speed) {
        // No joint of the arm turns further than once either way.
        constexpr double kMaxJointAngle = 2 * 3.141592653589793;
        // Checked for every joint before the robot is asked, so one bad angle refuses the whole
        // move. The limit is about 6.283 rad: 90, meant as degrees, is refused.
        for (const double angle : joints)
            if (std::abs(angle) > kMaxJointAngle)
                fail(InvalidParameter, "a joint angle is beyond one turn either way");
        std::string why;
        // A false answer leaves its reason in why, which goes to the caller. fail() must not
        // return, or the handler would go on to answer Success.
        if (!r.moveJoints(joints, speed, why))
            fail(InvalidParameter, why);
        return static_cast<int>(Success);
    }));
    s.Add("moveToPose", methodHandle([&r](Values pose, double speed) {
        std::string why;
        if (!r.moveToPose(pose, speed, why))
            fail(InvalidParameter, why);
        return static_cast<int>(Success);
    }));
    s.Add("setJointPositions", methodHandle([&r](Values joints) {
        std::string why;
        if (!r.setJoints(joints, why))
            fail(InvalidParameter, why);
        return static_cast<int>(Success);
    }));
    s.Add("stopMotion", methodHandle([&r]() {
        r.stop();
        return static_cast<int>(Success);
    }));

    s.Add("setToolLoad", methodHandle([&r](double mass, Values com) {
        // The length is checked before com[0] to com[2] are read, which would otherwise run past a
        // shorter list. A mass of 0 is accepted, a negative or infinite one is not.
        if (!std::isfinite(mass) || mass < 0.0 || com.size() != 3)
            return static_cast<int>(InvalidParameter);
        r.setToolLoad({mass, {com[0], com[1], com[2]}});
        return static_cast<int>(Success);
    }));
    s.Add("setSensorBias", methodHandle([&r](Values bias) { return codeOf(r.setSensorBias(bias)); }));

    s.Add("getTextCommands", methodHandle([&c]() {
        // Starts as an array, so that no words received gives [] and not null.
        json words = json::array();
        for (const auto& w : c.textPort().words())
            words.push_back({{"word", w.word}, {"time", isoTime(w.at)}});
        return words;
    }));
    s.Add("clearTextCommands", methodHandle([&c]() {
        c.textPort().clear();
        return static_cast<int>(Success);
    }));

    s.Add("getModbus", methodHandle([&c]() { return c.modbus().describe(); }));
    // Unlike its neighbours it answers with whatever setWelder returns, so any refusal is worded
    // there.
    s.Add("setWelder",
        methodHandle([&c](std::string device, json settings) { return c.modbus().setWelder(device, settings); }));
    s.Add("clearModbusCommands", methodHandle([&c]() {
        c.modbus().clearCommandLog();
        return static_cast<int>(Success);
    }));
    s.Add("clearModbus", methodHandle([&c]() {
        c.modbus().clear();
        return static_cast<int>(Success);
    }));
}

} // namespace controller_sim
