// Fuzz target: what one client sends to the simulated controller's SDK port
// or its admin port (the first byte chooses: even for the SDK, odd for the
// admin port), as HTTP request bytes with JSON-RPC calls in their bodies. The
// text "{{session}}" in an input stands for a valid session token, so that
// inputs reach the methods behind the login. The script methods of the admin
// port are left out: the script runtime has a fuzz target of its own.

#include <cstdint>
#include <string>

#include "admin_methods.h"
#include "jsonrpccxx/cpp_http_lib_server_connector.h"
#include "jsonrpccxx/json_rpc2_server.h"
#include "sdk_endpoint.h"
#include "sdk_methods.h"
#include "session_table.h"
#include "sim_settings.h"
#include "simulated_controller.h"
#include "support/loopback_socket.h"

namespace {

class SimulatorFronts
{
public:
    SimulatorFronts()
        : controller_(controller_sim::SimSettings{})
        , sdk_(sdkMethods_, controller_)
    {
        controller_sim::SdkMethods::registerAll(sdkMethods_, controller_);
        controller_sim::AdminMethods::registerAll(adminMethods_, controller_);
        sdk_.start(0);
        admin_.StartListening();
        const controller_sim::SimSettings settings;
        session_ = controller_.sessions().login(settings.user, settings.password).value_or("");
    }

    int port(bool admin) const { return admin ? admin_.Port() : sdk_.port(); }
    const std::string& session() const { return session_; }
    // What one input may change and the next must not inherit: a delay on
    // every SDK answer would turn the next inputs into stalls.
    void reset() { controller_.setResponseDelayMs(0); }

private:
    controller_sim::SimulatedController controller_;
    jsonrpccxx::JsonRpc2Server sdkMethods_;
    jsonrpccxx::JsonRpc2Server adminMethods_;
    controller_sim::SdkEndpoint sdk_;
    jsonrpccxx::CppHttpLibServerConnector admin_{adminMethods_, 0};
    std::string session_;
};

std::string withSession(std::string text, const std::string& session)
{
    static const std::string placeholder = "{{session}}";
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + session.size()))
        text.replace(at, placeholder.size(), session);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SimulatorFronts fronts;
    if (size == 0)
        return 0;
    const bool admin = data[0] & 1;
    test_support::LoopbackSocket client(fronts.port(admin));
    client.send(withSession(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), fronts.session()));
    client.finishSending();
    // Until the server closes: every request it could read is answered.
    client.receive(std::chrono::seconds(30));
    fronts.reset();
    return 0;
}
