#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "modbus_registry.h"
#include "script_runtime.h"
#include "session_table.h"
#include "sim_settings.h"
#include "simulated_robot.h"
#include "text_command_port.h"

namespace jsonrpccxx {
class JsonRpc2Server;
class CppHttpLibServerConnector;
} // namespace jsonrpccxx

namespace controller_sim {

class SdkEndpoint;

// The whole simulated robot controller: one robot, the Modbus registry with
// its welders, the runtime machine, the logins, and the ports it serves
// (SDK ports, text command port, admin port).
class SimulatedController
{
public:
    static constexpr const char* kVersion = "2.3";

    explicit SimulatedController(SimSettings settings);
    ~SimulatedController();
    SimulatedController(const SimulatedController&) = delete;
    SimulatedController& operator=(const SimulatedController&) = delete;

    // Binds every port; false with a reason when one cannot be bound (the
    // ones already bound are released again).
    bool start(std::string& why);
    void stop();

    const SimSettings& settings() const { return settings_; }
    SimulatedRobot& robot() { return robot_; }
    ModbusRegistry& modbus() { return modbus_; }
    SessionTable& sessions() { return sessions_; }
    TextCommandPort& textPort() { return textPort_; }
    ScriptRuntime& runtime() { return *runtime_; }

    // The robot by name, or nullptr (also while the robot is hidden).
    SimulatedRobot* findRobot(const std::string& name);
    std::vector<std::string> robotNames() const;
    bool robotListed() const { return robotListed_; }
    void setRobotListed(bool listed) { robotListed_ = listed; }

    int runtimeStatus() const { return runtimeStatus_; }
    void setRuntimeStatus(int status) { runtimeStatus_ = status; }

    // What the SDK's handshake answers; tests set another major version to
    // see a client refuse it.
    std::string serverVersion() const;
    void setServerVersion(const std::string& version);

    // HTTP requests the SDK ports have served (a batch of calls is one).
    std::size_t sdkRequests() const;

    // Time every SDK request waits before it is answered, for time-out tests.
    int responseDelayMs() const { return responseDelayMs_; }
    void setResponseDelayMs(int ms) { responseDelayMs_ = ms; }

private:
    const SimSettings settings_;
    SimulatedRobot robot_;
    ModbusRegistry modbus_;
    std::unique_ptr<ScriptRuntime> runtime_;
    SessionTable sessions_;
    TextCommandPort textPort_;
    std::atomic<int> runtimeStatus_;
    std::atomic<bool> robotListed_{true};
    std::atomic<int> responseDelayMs_{0};
    mutable std::mutex versionMutex_;
    std::string serverVersion_ = kVersion;

    std::unique_ptr<jsonrpccxx::JsonRpc2Server> sdkServer_;
    std::unique_ptr<jsonrpccxx::JsonRpc2Server> adminServer_;
    std::vector<std::unique_ptr<SdkEndpoint>> sdkEndpoints_;
    std::unique_ptr<jsonrpccxx::CppHttpLibServerConnector> adminEndpoint_;
};

} // namespace controller_sim
