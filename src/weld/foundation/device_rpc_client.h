#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

class CuttableWeldAgentConnection;

// The plug-in's client of weld_agent (JSON-RPC 2.0 over HTTP on the local
// machine, port 30303). Each operation is one blocking call; any failure
// (service not running, time-out, error reply, result of the wrong type)
// answers the operation's fallback instead of throwing: -3 for integer
// operations (-1 for setVoltageSeparationModel), "" for strings, an empty
// set, and 0.0 for the readings. Safe to call from several threads; calls
// wait for each other. A call gives up after `timeout` (connection, sending
// and reply each), so a weld_agent that hangs holds its caller, often the
// GUI thread, for that long at most; a request that reached weld_agent is
// still carried out there. An unreachable weld_agent is logged once until it
// answers again.
//
// A caller on a thread of its own that asks again and again (the
// installation screen's read-back) waits for the answer instead, on a
// connection of its own (ownConnection): beside a slow controller a call
// given up after `timeout` and asked again would leave one more request
// waiting in weld_agent for the controller each time, and a run's own calls
// would wait behind them beyond weld_agent's request time. Such a caller
// cuts its connection when it is no longer wanted, so that its thread ends
// at once rather than after weld_agent's answer.
class WeldDeviceRpcClient
{
public:
    // The one client of the process, created on first use.
    static WeldDeviceRpcClient& Instance();

    static const std::chrono::milliseconds timeout;
    // As long as weld_agent may take to answer: its own request to the
    // controller may take the controller's request time-out (5 s), and the
    // hop to weld_agent and back a little more.
    static const std::chrono::milliseconds answerTime;
    // A connection to weld_agent of the caller's own whose calls wait
    // `wait` (`answerTime` unless told), so that weld_agent has answered
    // before a call ends.
    static std::unique_ptr<CuttableWeldAgentConnection> ownConnection(std::chrono::milliseconds wait = answerTime);
    // The fallback of the integer operations: the call did not happen.
    static const int integerFallback;

    // Whether a call that finds weld_agent unreachable logs the outage
    // (once until it answers again), or leaves that to a caller that waits
    // for weld_agent to come up and says so itself when the wait fails.
    enum class Unreachable { Logged, Quiet };

    WeldDeviceRpcClient(const WeldDeviceRpcClient&) = delete;
    WeldDeviceRpcClient& operator=(const WeldDeviceRpcClient&) = delete;

    std::string getBaseInfo();
    std::string getVendorName();
    std::string getHostIP();
    std::string getDeviceIP();
    std::set<std::string> supportedVendors();
    int setVendorName(const std::string& name, Unreachable unreachable = Unreachable::Logged);
    int setHost(const std::string& ip, int port);
    int getHostPort();
    int setDeviceIpPort(const std::string& ip, int port);
    int getDevicePort();
    int robotReady(int state);
    int setWeldingStatus(int state);
    int resetAddrToZero(int value);
    int setGasStatus(int state);
    int setInchingWireFeed(int state);
    int setReverseWireFeed(int state);
    int errReset(int state);
    int addAllModbusSignal();
    int getArcSuccessful();
    int getInWeldingStatus();
    int getCommunicationReady();
    int deleteAllModbusSignal();
    int setPowerWorkingModel(int on, int type);
    int setCurrent(int amperes);
    // Volts in fractions as the screens and scripts hold them (22.5).
    int setVoltage(double volts);
    int setVoltageSeparationModel(double volts);
    double getCurrent();
    double getVoltage();
    // The same on a connection of the caller's own; a call cut answers the
    // fallback and logs nothing.
    std::string getVendorName(CuttableWeldAgentConnection& own);

    // A selection that is made once, on a connection of the caller's own:
    // weld_agent's answer, if it came, and whether the selection reached
    // weld_agent at all. weld_agent carries out a selection it got whether
    // or not its answer comes back, and counts it, and every selection ends
    // a run under way: one that reached it is never made again.
    struct Selection
    {
        std::optional<int> answer;
        bool reached = false;
    };
    Selection setVendorName(CuttableWeldAgentConnection& own, const std::string& name);

    // What weld_agent says of the welder it drives: its protocol
    // (getVendorName, empty for none) and the welder that carries the
    // commands out (getDrivenWelder). None when it did not answer both.
    struct DrivenWelder
    {
        std::string protocol;
        std::string driven;
    };
    std::optional<DrivenWelder> drivenWelder();
    std::optional<DrivenWelder> drivenWelder(CuttableWeldAgentConnection& own);
    double getCurrent(CuttableWeldAgentConnection& own);
    double getVoltage(CuttableWeldAgentConnection& own);

private:
    WeldDeviceRpcClient();
    ~WeldDeviceRpcClient();

    template <typename T, typename... Args>
    T call(const char* method, T fallback, const Args&... args);
    template <typename T, typename... Args>
    T callWith(Unreachable unreachable, const char* method, T fallback, const Args&... args);
    template <typename T, typename... Args>
    T callOn(
        CuttableWeldAgentConnection* own, Unreachable unreachable, const char* method, T fallback, const Args&... args);
    // The answer, none when the call did not happen.
    template <typename T, typename... Args>
    std::optional<T> answerOn(
        CuttableWeldAgentConnection* own, Unreachable unreachable, const char* method, const Args&... args);
    std::optional<DrivenWelder> drivenWelderOn(CuttableWeldAgentConnection* own);

    struct Private;
    Private* d;
};
