#include "weld_agent_rpc_service.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <jsonrpccxx/cpp_http_lib_server_connector.h>
#include <jsonrpccxx/json_rpc_exception.h>
#include <jsonrpccxx/request_limits.h>

#include "device/agent_log.h"
#include "device/device_operation_model.h"
#include "weld_agent.h"

using jsonrpccxx::GetHandle;

namespace {

// Set-points outside the welder's full scale are refused before anything is
// written: in the 16-bit register they would wrap around into another value.
template <typename Number>
void requireRange(Number value, int max)
{
    if (!(value >= 0 && value <= max))
        throw jsonrpccxx::JsonRpcParameterException(0, "exceeds value range of 0.." + std::to_string(max));
}

// The controller's and the welder's addresses: anything but a dotted IPv4
// address and a port would reach the log and the controller's device keys.
void requireAddress(const std::string& ip, int port)
{
    if (!DeviceOperationModel::isDottedIpv4(ip))
        throw jsonrpccxx::JsonRpcParameterException(0, "must be a dotted IPv4 address");
    if (!DeviceOperationModel::isPort(port))
        throw jsonrpccxx::JsonRpcParameterException(1, "exceeds value range of 1..65535");
}

// The methods that switch an output of the welder, on with 1 and off with
// any other state.
const char* const kSwitches[] = {"setWeldingStatus", "setGasStatus", "setInchingWireFeed", "setReverseWireFeed"};
// The methods that change the welder driven.
const char* const kChangesOfWelder[] = {"setVendorName", "setDeviceIpPort", "setHost"};

// Whether the request is a call or notification of one of the methods.
template <std::size_t N>
bool namesOneOf(const jsonrpccxx::json& request, const char* const (&methods)[N])
{
    if (!request.is_object() || !request.contains("method") || !request["method"].is_string())
        return false;
    const std::string method = request["method"].get<std::string>();
    return std::find(std::begin(methods), std::end(methods), method) != std::end(methods);
}

// One call or notification that switches an output off.
bool switchesOff(const jsonrpccxx::json& request)
{
    if (!namesOneOf(request, kSwitches))
        return false;
    const auto params = request.find("params");
    return params != request.end() && params->is_array() && params->size() == 1 && (*params)[0].is_number_integer()
        && (*params)[0] != 1;
}

// A call after which a switch-off may find something on again: a switch
// that is no off (on, or a state it does not take), or a change of the
// welder driven, whose new welder a switch-off asked after it is for.
bool mayUndoASwitchOff(const jsonrpccxx::json& request)
{
    return namesOneOf(request, kChangesOfWelder) || (namesOneOf(request, kSwitches) && !switchesOff(request));
}

} // namespace

// Callers beside a slow controller wait there for their turns, each on a
// worker of the front: a crowd of them holds every worker, and a switch-off
// would wait for one to come free before it could go ahead of them at the
// controller. So a switch-off runs on workers of its own, and so does a
// batch that holds one: its calls run in their order, the switch-off as
// soon as those before it are done.
bool WeldAgentRpcService::isSwitchOff(std::string_view body)
{
    // The poll loop asks this of every request: one that names no switch
    // is told without being parsed.
    if (std::none_of(std::begin(kSwitches), std::end(kSwitches),
            [&](const char* method) { return body.find(method) != std::string_view::npos; }))
        return false;
    try {
        const jsonrpccxx::json request = jsonrpccxx::ParseRequestBody(std::string(body));
        if (request.is_array())
            return std::any_of(request.begin(), request.end(), switchesOff);
        return switchesOff(request);
    } catch (const jsonrpccxx::JsonRpcException&) {
        return false;
    }
}

WeldAgentRpcService::WeldAgentRpcService(int port)
    : WeldAgentRpcService(port, DeviceOperationModel::Instance())
{ }

WeldAgentRpcService::WeldAgentRpcService(int port, DeviceOperationModel& model)
    : connector_(std::make_shared<jsonrpccxx::CppHttpLibServerConnector>(*this, port))
    , agent_(std::make_shared<WeldAgent>())
    , model_(model)
{
    connector_->SetUrgentTest(&WeldAgentRpcService::isSwitchOff);
    // A switch-off in a batch never waits for the batch's calls before it,
    // nor for its time, which those may spend: it goes first, and again in
    // its place where the batch switched on or changed the welder before it.
    SetUrgentCalls({&switchesOff, &mayUndoASwitchOff});
    registerMethods();
}

WeldAgentRpcService::~WeldAgentRpcService()
{
    // Stop serving before the methods' objects go away.
    connector_.reset();
}

void WeldAgentRpcService::registerMethods()
{
    auto& m = model_;
    Add("testFunction", GetHandle(&Test::testFunction, static_cast<Test&>(*agent_)));
    Add("robotReady", GetHandle(&DeviceOperationModel::robotReady, m));
    Add("addAllModbusSignal", GetHandle(&DeviceOperationModel::addAllModbusSignal, m));
    Add("deleteAllModbusSignal", GetHandle(&DeviceOperationModel::deleteAllModbusSignal, m));
    Add("setWeldingStatus", GetHandle(&DeviceOperationModel::setWeldingStatus, m));
    Add("resetAddrToZero", GetHandle(&DeviceOperationModel::resetAddrToZero, m));
    Add("setGasStatus", GetHandle(&DeviceOperationModel::setGasStatus, m));
    Add("setCurrent", GetHandle(std::function<int(int)>([&m](int amperes) {
        requireRange(amperes, DeviceOperationModel::kMaxCurrent);
        return m.setCurrent(amperes);
    })));
    // Voltages are set in fractions of a volt (22.5 V); currents in whole amperes.
    Add("setVoltage", GetHandle(std::function<int(double)>([&m](double volts) {
        requireRange(volts, DeviceOperationModel::kMaxVoltage);
        return m.setVoltage(volts);
    })));
    Add("setVoltageSeparationModel", GetHandle(std::function<int(double)>([&m](double volts) {
        requireRange(volts, DeviceOperationModel::kMaxVoltage);
        return m.setVoltageSeparationModel(volts);
    })));
    Add("setPowerWorkingModel", GetHandle(&DeviceOperationModel::setPowerWorkingModel, m));
    Add("setInchingWireFeed", GetHandle(&DeviceOperationModel::setInchingWireFeed, m));
    Add("setReverseWireFeed", GetHandle(&DeviceOperationModel::setReverseWireFeed, m));
    Add("errReset", GetHandle(&DeviceOperationModel::errReset, m));
    Add("supportedVendors", GetHandle(&DeviceOperationModel::supportedVendors, m));
    Add("setVendorName", GetHandle(&DeviceOperationModel::setVendorName, m), {"vendor_name"});
    Add("setDeviceIpPort", GetHandle(std::function<int(const std::string&, int)>([&m](const std::string& ip, int port) {
        requireAddress(ip, port);
        return m.setDeviceIpPort(ip, port);
    })),
        {"ip", "port"});
    Add("getDeviceIP", GetHandle(&DeviceOperationModel::getDeviceIP, m));
    Add("getDevicePort", GetHandle(&DeviceOperationModel::getDevicePort, m));
    Add("getVendorName", GetHandle(&DeviceOperationModel::getVendorName, m));
    // Beyond the plug-in's thirty: which welder carries the commands out,
    // for a run that must not go on with another than it began with.
    Add("getDrivenWelder", GetHandle(&DeviceOperationModel::getDrivenWelder, m));
    Add("setHost", GetHandle(std::function<int(const std::string&, int)>([&m](const std::string& ip, int port) {
        requireAddress(ip, port);
        return m.setHost(ip, port);
    })),
        {"ip", "port"});
    Add("getHostIP", GetHandle(&DeviceOperationModel::getHostIP, m));
    Add("getHostPort", GetHandle(&DeviceOperationModel::getHostPort, m));
    Add("isHostAccesible", GetHandle(&DeviceOperationModel::isHostAccesible, m));
    Add("getHostConnectResult", GetHandle(&DeviceOperationModel::getHostConnectResult, m));
    Add("getArcSuccessful", GetHandle(&DeviceOperationModel::getArcSuccessful, m));
    Add("getInWeldingStatus", GetHandle(&DeviceOperationModel::getInWeldingStatus, m));
    Add("getCommunicationReady", GetHandle(&DeviceOperationModel::getCommunicationReady, m));
    Add("getVoltage", GetHandle(&DeviceOperationModel::getVoltage, m));
    Add("getCurrent", GetHandle(&DeviceOperationModel::getCurrent, m));
}

bool WeldAgentRpcService::startListening()
{
    weld_agent::writePlainLine("start startListening");
    return connector_->StartListening();
}

void WeldAgentRpcService::shutdown()
{
    // Switching off comes before the wait for requests under way, which a
    // slow controller can make long; they are refused from then on.
    model_.switchOffForTheEnd();
    connector_->StopListening();
    model_.shutdown();
}

void WeldAgentRpcService::join()
{
    connector_->Join();
}

void WeldAgentRpcService::detach()
{
    connector_->Detach();
}

int WeldAgentRpcService::exec()
{
    return model_.exec();
}

int WeldAgentRpcService::port() const
{
    return connector_->Port();
}
