#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace jsonrpccxx {
class CppHttpLibClientConnector;
class JsonRpcClient;
} // namespace jsonrpccxx

namespace controller_sim_testing {

// Client of the simulator's admin port (JSON-RPC 2.0, no login). Every
// method is described in tools/controller_sim/README.md; call() reaches any
// of them, the typed helpers cover the common ones. Failures throw
// std::runtime_error.
class AdminClient
{
public:
    explicit AdminClient(int port = 30100);
    ~AdminClient();

    nlohmann::json call(const std::string& method, const nlohmann::json& params = nlohmann::json::array());

    nlohmann::json state(); // getState
    nlohmann::json modbus(); // getModbus
    std::vector<std::string> textCommands(); // the words, oldest first
    void setRuntimeStatus(int status);
    void setStandardDigitalInput(int index, bool value);
    void setStandardAnalogInput(int index, double value);
    void setToolDigitalInput(int index, bool value);
    void setJointPositions(const std::vector<double>& joints);
    void moveJoints(const std::vector<double>& joints, double speed);
    void setWelder(const std::string& device, const nlohmann::json& settings);
    void setResponseDelay(int milliseconds);
    // loadScript, waiting for the answer as long as the script's size
    // asks, then for the compile: {"loaded": true}, with "compile_error"
    // and "line" when the script does not compile.
    nlohmann::json loadScript(const std::string& script);

private:
    void expectSuccess(const std::string& method, const nlohmann::json& params);

    std::unique_ptr<jsonrpccxx::CppHttpLibClientConnector> connector_;
    std::unique_ptr<jsonrpccxx::JsonRpcClient> client_;
    int nextId_ = 1;
};

} // namespace controller_sim_testing
