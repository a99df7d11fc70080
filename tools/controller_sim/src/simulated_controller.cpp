/*
 * Owns the parts of the simulated controller and opens and closes its ports. The constructor fills
 * both method tables and connects the text port to the script runtime, so everything can answer
 * before start opens the first port. The SDK endpoints share one method table, and all ports act
 * on the same robot, Modbus registry and runtime.
 */
#include "simulated_controller.h"

#include "admin_methods.h"
#include "admin_rpc_server.h"
#include "jsonrpccxx/cpp_http_lib_server_connector.h"
#include "jsonrpccxx/json_rpc2_server.h"
#include "script_admin_methods.h"
#include "sdk_endpoint.h"
#include "sdk_methods.h"

namespace controller_sim {

namespace {

constexpr std::size_t kMaxAdminRequestBytes = 64 << 20;

} // namespace

// Members are built in the order the class declares them: the settings come first because others
// read them, and the robot and registry precede the runtime, which is given both. The admin
// lambdas reach the runtime through this when they are called.
SimulatedController::SimulatedController(SimSettings settings)
    : settings_(std::move(settings))
    , robot_(settings_.robotName)
    , runtime_(std::make_unique<ScriptRuntime>(robot_, modbus_))
    , sessions_(settings_.user, settings_.password)
    , runtimeStatus_(settings_.runtimeStatus)
    , sdkServer_(std::make_unique<jsonrpccxx::JsonRpc2Server>())
    , adminServer_(std::make_unique<AdminRpcServer>(
          [this](std::string script) { return ScriptAdminMethods::loadScript(*runtime_, std::move(script)); },
          [this](std::size_t from, std::string& out, std::size_t roomAfter) {
              runtime_->timeline().appendPage(from, out, roomAfter);
          }))
{
    SdkMethods::registerAll(*sdkServer_, *this);
    AdminMethods::registerAll(*adminServer_, *this);
    // A controller takes a script of many megabytes: a program of a thousand
    // woven seams is some 13 MB of script text.
    adminServer_->SetMaxRequestBytes(kMaxAdminRequestBytes);
    ScriptAdminMethods::registerAll(*adminServer_, *runtime_);
    textPort_.setListener([this](const std::string& word) { runtime_->command(word); });
}

SimulatedController::~SimulatedController()
{
    stop();
}

bool SimulatedController::start(std::string& why)
{
    // An endpoint joins the list only once it listens. If the second of two ports fails, stop()
    // releases the first through the list, and the local pointer disposes of the second.
    for (int port : settings_.sdkPorts) {
        auto endpoint = std::make_unique<SdkEndpoint>(*sdkServer_, *this);
        if (!endpoint->start(port)) {
            why = "cannot listen on SDK port " + std::to_string(port);
            stop();
            return false;
        }
        sdkEndpoints_.push_back(std::move(endpoint));
    }
    if (!textPort_.start(settings_.textPort, why)) {
        why = "cannot listen on text command port: " + why;
        stop();
        return false;
    }
    adminEndpoint_ = std::make_unique<jsonrpccxx::CppHttpLibServerConnector>(*adminServer_, settings_.adminPort);
    if (!adminEndpoint_->StartListening()) {
        why = "cannot listen on admin port " + std::to_string(settings_.adminPort);
        stop();
        return false;
    }
    return true;
}

// Can be called repeatedly and after a partial start, as the destructor does: the endpoints are
// gone after the first call, and a missing admin endpoint is skipped.
void SimulatedController::stop()
{
    if (adminEndpoint_)
        adminEndpoint_->StopListening();
    adminEndpoint_.reset();
    for (auto& endpoint : sdkEndpoints_)
        endpoint->stop();
    sdkEndpoints_.clear();
    textPort_.stop();
}

SimulatedRobot* SimulatedController::findRobot(const std::string& name)
{
    // Hiding the robot only makes the lookup fail; the object and any pointer handed out earlier
    // live on.
    return robotListed_ && name == robot_.name() ? &robot_ : nullptr;
}

std::vector<std::string> SimulatedController::robotNames() const
{
    if (!robotListed_)
        return {};
    return {robot_.name()};
}

// The admin port, the only caller, is started after the SDK ports and
// stopped before them.
std::size_t SimulatedController::sdkRequests() const
{
    std::size_t requests = 0;
    for (const auto& endpoint : sdkEndpoints_)
        requests += endpoint->requestsServed();
    return requests;
}

std::string SimulatedController::serverVersion() const
{
    // The copy to return is made while the lock is held, so a version being set is never seen half
    // written.
    std::lock_guard<std::mutex> lock(versionMutex_);
    return serverVersion_;
}

void SimulatedController::setServerVersion(const std::string& version)
{
    std::lock_guard<std::mutex> lock(versionMutex_);
    serverVersion_ = version;
}

} // namespace controller_sim
