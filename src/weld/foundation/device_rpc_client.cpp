/*
 * Carries out welder operations as JSON-RPC calls to the weld_agent service and turns failures
 * into plain return values. The public methods differ in method name, arguments and fallback; they
 * all end in answerOn, which picks the connection, makes the call and handles exceptions. Calls
 * without a connection of their own share one bounded channel. The outage flag is shared by both
 * kinds of connection, so a success on either one allows the next outage to be logged again.
 */
#include "foundation/device_rpc_client.h"

#include <QDebug>
#include <atomic>

#include <jsonrpccxx/cpp_http_lib_client_connector.h>
#include <jsonrpccxx/json_rpc_client.h>
#include <jsonrpccxx/json_rpc_exception.h>

#include "foundation/cuttable_weld_agent_connection.h"

namespace {

// weld_agent listens on the loopback interface only.
const char* const kServiceHost = "127.0.0.1";
const int kServicePort = 30303;

// One connection to weld_agent and its wait for an answer.
struct Channel
{
    // The connector is declared before the client because the client is built on a reference to
    // it; swapping the two members would hand over an object not yet constructed.
    explicit Channel(std::chrono::milliseconds timeout) { connector.SetTimeout(timeout); }

    jsonrpccxx::CppHttpLibClientConnector connector{kServiceHost, kServicePort};
    jsonrpccxx::JsonRpcClient client{connector, jsonrpccxx::version::v2};
};

} // namespace

// State behind the d pointer, which keeps the JSON-RPC headers out of this class's own header.
struct WeldDeviceRpcClient::Private
{
    Channel bounded{WeldDeviceRpcClient::timeout};
    // Set while weld_agent cannot be reached, so that an outage is logged
    // once and not on every read-back tick.
    std::atomic<bool> unreachable{false};
};

const std::chrono::milliseconds WeldDeviceRpcClient::timeout{2000};
const std::chrono::milliseconds WeldDeviceRpcClient::answerTime{6000};
// Within this client setVendorName is the one operation that reads this constant. The other
// integer operations spell out their fallback, so a changed value has to be changed there too.
const int WeldDeviceRpcClient::integerFallback = -3;

WeldDeviceRpcClient& WeldDeviceRpcClient::Instance()
{
    // A function-local static is constructed once even when several threads make the first call
    // together.
    static WeldDeviceRpcClient instance;
    return instance;
}

std::unique_ptr<CuttableWeldAgentConnection> WeldDeviceRpcClient::ownConnection(std::chrono::milliseconds wait)
{
    // Its own connection: a bounded call does not wait behind a patient one.
    return std::make_unique<CuttableWeldAgentConnection>(kServiceHost, kServicePort, wait);
}

WeldDeviceRpcClient::WeldDeviceRpcClient()
    : d(new Private)
{ }

// Defined here, where Private is a complete type, so that delete runs its destructor and closes
// the shared channel.
WeldDeviceRpcClient::~WeldDeviceRpcClient()
{
    delete d;
}

// T is deduced from the fallback, so the fallback also decides how the reply is read: -3 asks for
// an int, 0.0 for a double. String operations name T outright, since a literal would deduce a
// character pointer.
template <typename T, typename... Args>
T WeldDeviceRpcClient::call(const char* method, T fallback, const Args&... args)
{
    return callWith(Unreachable::Logged, method, fallback, args...);
}

template <typename T, typename... Args>
T WeldDeviceRpcClient::callWith(Unreachable unreachable, const char* method, T fallback, const Args&... args)
{
    return callOn(nullptr, unreachable, method, fallback, args...);
}

// Folds "no answer" into the fallback. A caller can't tell a real reply of -3 from a failed call
// here; where that matters, use answerOn, which keeps the two apart.
template <typename T, typename... Args>
T WeldDeviceRpcClient::callOn(
    CuttableWeldAgentConnection* own, Unreachable unreachable, const char* method, T fallback, const Args&... args)
{
    std::optional<T> answer = answerOn<T>(own, unreachable, method, args...);
    return answer ? std::move(*answer) : fallback;
}

// The one place where calls are made and their exceptions end. A null `own` selects the shared
// channel.
template <typename T, typename... Args>
std::optional<T> WeldDeviceRpcClient::answerOn(
    CuttableWeldAgentConnection* own, Unreachable unreachable, const char* method, const Args&... args)
{
    jsonrpccxx::JsonRpcClient& client = own ? own->client() : d->bounded.client;
    try {
        // Arguments go as a positional list in the order given. The request id can stay 1 because
        // each HTTP exchange carries a single request and its reply. A result that doesn't convert
        // to T throws and is handled below.
        T result = client.CallMethod<T>(1, method, {jsonrpccxx::json(args)...});
        d->unreachable = false;
        return result;
    } catch (const jsonrpccxx::JsonRpcException& error) {
        // Its caller cut it: that tells nothing of weld_agent.
        if (own && own->wasCut())
            return std::nullopt;
        // The exchange returns the previous value, so when several threads meet the same outage
        // only the one that turns the flag from false to true logs it.
        if (error.Code() == jsonrpccxx::client_connector_error) {
            // A quiet call leaves the outage to be logged by the next one
            // that is not.
            if (unreachable == Unreachable::Logged && !d->unreachable.exchange(true))
                qWarning().noquote() << QStringLiteral("weld_agent does not answer on port %1 (%2): welder commands "
                                                       "fail until it does")
                                            .arg(kServicePort)
                                            .arg(QLatin1String(method));
        } else {
            // weld_agent answered, if not with a usable result.
            d->unreachable = false;
        }
        return std::nullopt;
    } catch (...) {
        // The callers have no use for the reason: no answer tells them the
        // call did not happen.
        return std::nullopt;
    }
}

std::string WeldDeviceRpcClient::getBaseInfo()
{
    return call<std::string>("getBaseInfo", "");
}
std::string WeldDeviceRpcClient::getVendorName()
{
    return call<std::string>("getVendorName", "");
}
std::string WeldDeviceRpcClient::getVendorName(CuttableWeldAgentConnection& own)
{
    return callOn<std::string>(&own, Unreachable::Logged, "getVendorName", "");
}
std::string WeldDeviceRpcClient::getHostIP()
{
    return call<std::string>("getHostIP", "");
}
std::string WeldDeviceRpcClient::getDeviceIP()
{
    return call<std::string>("getDeviceIP", "");
}
// The empty set stands for a failed call as well as for a reply that lists no vendors.
std::set<std::string> WeldDeviceRpcClient::supportedVendors()
{
    return call<std::set<std::string>>("supportedVendors", {});
}
int WeldDeviceRpcClient::setVendorName(const std::string& name, Unreachable unreachable)
{
    return callWith(unreachable, "setVendorName", integerFallback, name);
}
WeldDeviceRpcClient::Selection WeldDeviceRpcClient::setVendorName(
    CuttableWeldAgentConnection& own, const std::string& name)
{
    Selection selection;
    // Quiet leaves the outage flag untouched, so a later logged call still reports the outage.
    selection.answer = answerOn<int>(&own, Unreachable::Quiet, "setVendorName", name);
    // Tests whether an answer exists, not its value, so a reply of 0 counts. An error reply or a
    // read time-out leaves the answer empty but reached true; a refused connection leaves both
    // unset.
    selection.reached = selection.answer || own.lastCallReached();
    return selection;
}
std::optional<WeldDeviceRpcClient::DrivenWelder> WeldDeviceRpcClient::drivenWelder()
{
    return drivenWelderOn(nullptr);
}
std::optional<WeldDeviceRpcClient::DrivenWelder> WeldDeviceRpcClient::drivenWelder(CuttableWeldAgentConnection& own)
{
    return drivenWelderOn(&own);
}
// Asks two questions in turn and gives up after the first without an answer, so a silent service
// costs one wait instead of two. An empty protocol is still an answer and goes on to the second
// question.
std::optional<WeldDeviceRpcClient::DrivenWelder> WeldDeviceRpcClient::drivenWelderOn(CuttableWeldAgentConnection* own)
{
    std::optional<std::string> protocol = answerOn<std::string>(own, Unreachable::Logged, "getVendorName");
    if (!protocol)
        return std::nullopt;
    std::optional<std::string> driven = answerOn<std::string>(own, Unreachable::Logged, "getDrivenWelder");
    if (!driven)
        return std::nullopt;
    return DrivenWelder{std::move(*protocol), std::move(*driven)};
}
int WeldDeviceRpcClient::setHost(const std::string& ip, int port)
{
    return call("setHost", -3, ip, port);
}
int WeldDeviceRpcClient::getHostPort()
{
    return call("getHostPort", -3);
}
int WeldDeviceRpcClient::setDeviceIpPort(const std::string& ip, int port)
{
    return call("setDeviceIpPort", -3, ip, port);
}
int WeldDeviceRpcClient::getDevicePort()
{
    return call("getDevicePort", -3);
}
int WeldDeviceRpcClient::robotReady(int state)
{
    return call("robotReady", -3, state);
}
int WeldDeviceRpcClient::setWeldingStatus(int state)
{
    return call("setWeldingStatus", -3, state);
}
int WeldDeviceRpcClient::resetAddrToZero(int value)
{
    return call("resetAddrToZero", -3, value);
}
int WeldDeviceRpcClient::setGasStatus(int state)
{
    return call("setGasStatus", -3, state);
}
int WeldDeviceRpcClient::setInchingWireFeed(int state)
{
    return call("setInchingWireFeed", -3, state);
}
int WeldDeviceRpcClient::setReverseWireFeed(int state)
{
    return call("setReverseWireFeed", -3, state);
}
int WeldDeviceRpcClient::errReset(int state)
{
    return call("errReset", -3, state);
}
int WeldDeviceRpcClient::addAllModbusSignal()
{
    return call("addAllModbusSignal", -3);
}
int WeldDeviceRpcClient::getArcSuccessful()
{
    return call("getArcSuccessful", -3);
}
int WeldDeviceRpcClient::getInWeldingStatus()
{
    return call("getInWeldingStatus", -3);
}
int WeldDeviceRpcClient::getCommunicationReady()
{
    return call("getCommunicationReady", -3);
}
int WeldDeviceRpcClient::deleteAllModbusSignal()
{
    return call("deleteAllModbusSignal", -3);
}
int WeldDeviceRpcClient::setPowerWorkingModel(int on, int type)
{
    return call("setPowerWorkingModel", -3, on, type);
}
int WeldDeviceRpcClient::setCurrent(int amperes)
{
    return call("setCurrent", -3, amperes);
}
// The volts travel as a JSON number with their fraction, such as 22.5, while the reply is still
// read as an int because of the -3.
int WeldDeviceRpcClient::setVoltage(double volts)
{
    return call("setVoltage", -3, volts);
}
// Fails with -1 rather than -3, so a comparison with integerFallback does not detect a failed call
// here.
int WeldDeviceRpcClient::setVoltageSeparationModel(double volts)
{
    return call("setVoltageSeparationModel", -1, volts);
}
// The fallback must stay 0.0: written as 0 it would make T an int and drop the fraction of the
// reading. A failed call looks the same as a reading of zero.
double WeldDeviceRpcClient::getCurrent()
{
    return call("getCurrent", 0.0);
}
double WeldDeviceRpcClient::getVoltage()
{
    return call("getVoltage", 0.0);
}
double WeldDeviceRpcClient::getCurrent(CuttableWeldAgentConnection& own)
{
    return callOn(&own, Unreachable::Logged, "getCurrent", 0.0);
}
double WeldDeviceRpcClient::getVoltage(CuttableWeldAgentConnection& own)
{
    return callOn(&own, Unreachable::Logged, "getVoltage", 0.0);
}
