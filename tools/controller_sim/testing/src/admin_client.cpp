#include "controller_sim_testing/admin_client.h"

#include <stdexcept>
#include <thread>

#include "jsonrpccxx/cpp_http_lib_client_connector.h"
#include "jsonrpccxx/json_rpc_client.h"
#include "jsonrpccxx/request_limits.h"

namespace controller_sim_testing {

using nlohmann::json;

namespace {

constexpr std::chrono::seconds kAnswerTime{5};
// How often the compile of a script handed over is looked at.
constexpr std::chrono::milliseconds kCompileLook{10};

} // namespace

// The client works through *connector_, so the connector must be built first and destroyed last;
// the order of the members in the class sees to both.
AdminClient::AdminClient(int port)
    : connector_(std::make_unique<jsonrpccxx::CppHttpLibClientConnector>("127.0.0.1", port))
    , client_(std::make_unique<jsonrpccxx::JsonRpcClient>(*connector_))
{
    connector_->SetTimeout(kAnswerTime);
}

// Defaulted here because the header only forward-declares the two jsonrpccxx types, and unique_ptr
// needs them complete to delete them.
AdminClient::~AdminClient() = default;

json AdminClient::call(const std::string& method, const json& params)
{
    try {
        return client_->Call(nextId_++, method, params);
    } catch (const std::exception& e) {
        throw std::runtime_error("controller_sim admin " + method + ": " + e.what());
    }
}

void AdminClient::expectSuccess(const std::string& method, const json& params)
{
    const json result = call(method, params);
    // Only the number 0 counts as success: true or null as a result throws as well.
    if (result != 0)
        throw std::runtime_error("controller_sim admin " + method + " refused " + params.dump() + ": " + result.dump());
}

json AdminClient::loadScript(const std::string& script)
{
    json answer;
    {
        connector_->SetTimeout(jsonrpccxx::AnswerTimeFor(script.size(), kAnswerTime));
        // Puts the normal timeout back at the end of this block, also when call() throws, so the
        // polling below and later calls don't inherit the longer one.
        struct Restore
        {
            jsonrpccxx::CppHttpLibClientConnector& connector;
            ~Restore() { connector.SetTimeout(kAnswerTime); }
        } restore{*connector_};
        answer = call("loadScript", {script});
    }
    // Answered once the script has arrived; the run tells when it is
    // compiled, and what the compiler said.
    json run = call("getRun");
    // A run without a "compiling" entry counts as finished.
    while (run.value("compiling", false)) {
        std::this_thread::sleep_for(kCompileLook);
        run = call("getRun");
    }
    if (run.contains("compile_error")) {
        answer["compile_error"] = run["compile_error"];
        answer["line"] = run["line"];
    }
    return answer;
}

json AdminClient::state()
{
    return call("getState");
}

json AdminClient::modbus()
{
    return call("getModbus");
}

std::vector<std::string> AdminClient::textCommands()
{
    std::vector<std::string> words;
    for (const json& w : call("getTextCommands"))
        words.push_back(w.at("word").get<std::string>());
    return words;
}

void AdminClient::setRuntimeStatus(int status)
{
    expectSuccess("setRuntimeStatus", {status});
}

void AdminClient::setStandardDigitalInput(int index, bool value)
{
    expectSuccess("setStandardDigitalInput", {index, value});
}

void AdminClient::setStandardAnalogInput(int index, double value)
{
    expectSuccess("setStandardAnalogInput", {index, value});
}

void AdminClient::setToolDigitalInput(int index, bool value)
{
    expectSuccess("setToolDigitalInput", {index, value});
}

void AdminClient::setJointPositions(const std::vector<double>& joints)
{
    // The braces make the whole list one positional parameter: joints 1 and 2 go out as [[1.0,
    // 2.0]], not [1.0, 2.0].
    expectSuccess("setJointPositions", {joints});
}

void AdminClient::moveJoints(const std::vector<double>& joints, double speed)
{
    expectSuccess("moveJoints", {joints, speed});
}

void AdminClient::setWelder(const std::string& device, const json& settings)
{
    expectSuccess("setWelder", {device, settings});
}

void AdminClient::setResponseDelay(int milliseconds)
{
    expectSuccess("setResponseDelay", {milliseconds});
}

} // namespace controller_sim_testing
