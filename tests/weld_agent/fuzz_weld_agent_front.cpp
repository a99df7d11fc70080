// Fuzz target: what one client sends to weld_agent's port, as HTTP request
// bytes with JSON-RPC calls in their bodies. The front (connection handling,
// HTTP parsing, JSON-RPC dispatch and parameter checks) is weld_agent's own;
// behind it stand methods with weld_agent's names and parameter kinds that
// touch nothing, because the real ones reach the controller and the welder at
// addresses a fuzzer could change.

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "jsonrpccxx/cpp_http_lib_server_connector.h"
#include "jsonrpccxx/json_rpc2_server.h"
#include "support/loopback_socket.h"

namespace {

using jsonrpccxx::GetHandle;

class WeldAgentLikeFront
{
public:
    WeldAgentLikeFront()
    {
        for (const char* name :
            {"testFunction", "robotReady", "setWeldingStatus", "resetAddrToZero", "setGasStatus", "setCurrent",
                "setVoltage", "setVoltageSeparationModel", "setInchingWireFeed", "setReverseWireFeed", "errReset"})
            server_.Add(name, GetHandle(std::function<int(int)>([](int value) { return value; })));
        for (const char* name : {"addAllModbusSignal", "deleteAllModbusSignal", "getArcSuccessful",
                 "getInWeldingStatus", "getCommunicationReady", "getDevicePort", "getHostPort"})
            server_.Add(name, GetHandle(std::function<int()>([] { return 0; })));
        for (const char* name : {"getDeviceIP", "getVendorName", "getDrivenWelder", "getHostIP", "getHostConnectResult"})
            server_.Add(name, GetHandle(std::function<std::string()>([] { return std::string("127.0.0.1"); })));
        for (const char* name : {"getVoltage", "getCurrent"})
            server_.Add(name, GetHandle(std::function<double()>([] { return 0.0; })));
        for (const char* name : {"setDeviceIpPort", "setHost"})
            server_.Add(name, GetHandle(std::function<int(const std::string&, int)>([](const std::string&, int port) {
                return port;
            })),
                {"ip", "port"});
        server_.Add("setPowerWorkingModel", GetHandle(std::function<int(int, int)>([](int on, int) { return on; })));
        server_.Add("isHostAccesible", GetHandle(std::function<bool()>([] { return true; })));
        server_.Add("supportedVendors",
            GetHandle(std::function<std::set<std::string>()>([] { return std::set<std::string>{"AOTAI"}; })));
        server_.Add("setVendorName", GetHandle(std::function<int(const std::string&)>([](const std::string& name) {
            return static_cast<int>(name.size());
        })),
            {"vendor_name"});
        // A batch's switch-offs go first and again behind a switch-on, as
        // weld_agent's do.
        const auto switches = [](const jsonrpccxx::json& call, bool on) {
            if (!call.is_object() || call.value("method", jsonrpccxx::json()) != "setWeldingStatus")
                return false;
            const auto params = call.find("params");
            return params != call.end() && params->is_array() && params->size() == 1 && (*params)[0].is_number()
                && ((*params)[0] == 1) == on;
        };
        server_.SetUrgentCalls({[switches](const jsonrpccxx::json& call) { return switches(call, false); },
            [switches](const jsonrpccxx::json& call) { return switches(call, true); }});
        connector_.StartListening();
    }

    int port() const { return connector_.Port(); }

private:
    jsonrpccxx::JsonRpc2Server server_;
    jsonrpccxx::CppHttpLibServerConnector connector_{server_, 0};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WeldAgentLikeFront front;
    test_support::LoopbackSocket client(front.port());
    client.send(std::string(reinterpret_cast<const char*>(data), size));
    client.finishSending();
    // Until the server closes: every request it could read is answered.
    client.receive(std::chrono::seconds(30));
    return 0;
}
