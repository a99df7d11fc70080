#include "device_service_wait.h"

#include <csignal>

#include <fcntl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

const char* const DeviceServiceWait::directDriverVendor = "AOTAI";
const std::chrono::milliseconds DeviceServiceWait::answerTime{6000};

namespace {

// One call of the service; an empty value when it does not answer one.
nlohmann::json ask(httplib::Client& client, const std::string& path, const char* method,
    const nlohmann::json& params = nlohmann::json::array())
{
    const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}};
    const auto response = client.Post(path, request.dump(), "application/json");
    if (!response || response->status != 200)
        return nlohmann::json();
    const nlohmann::json answer = nlohmann::json::parse(response->body, nullptr, false);
    return answer.is_object() ? answer.value("result", nlohmann::json()) : nlohmann::json();
}

// weld_agent knows no welder for the machine it was given last: a new
// weld_agent, started when the installation is opened again, drives its
// default welder protocol; picking a machine it knows selects that one.
std::string drivesNoWelder(const std::string& machine)
{
    const std::string installation = machine.empty() ? std::string("the installation names no welding machine")
                                                     : "the installation's machine is \"" + machine + "\"";
    return "weld_agent drives no welder, so no welder command of the run would be carried out: it was given a "
           "welding machine it knows no welder for ("
        + installation
        + "). Open the installation again, which starts weld_agent again with its default welder, or pick a "
          "machine weld_agent knows under Weld Machine Type";
}

const char* const kCancelled = "the wait for weld_agent was cancelled";

std::string seconds(std::chrono::milliseconds limit)
{
    const auto whole = limit.count() / 1000;
    return whole * 1000 == limit.count() ? std::to_string(whole) + " s" : std::to_string(limit.count()) + " ms";
}

} // namespace

// Nine outputs, three inputs, two input registers.
const std::vector<std::string>& DeviceServiceWait::welderSignals()
{
    static const std::vector<std::string> names = {"ROBOTREADY", "STARTWELDING", "GASDETECTION", "INCHINGWIREFEEDING",
        "REVERSEDRAWINGANDWIREFEEDING", "WELDPOWERSUPPLYFAULTRESET", "WELDPOWERSUPPLYWORKMODE1",
        "WELDPOWERSUPPLYWORKMODE2", "WELDPOWERSUPPLYWORKMODE3", "ARCSUCCESSFUL", "INWELDINGSTATUS",
        "COMMUNICATIONREADY", "GETCURRENTADDR", "GETVOLTAGEADDR"};
    return names;
}

DeviceServiceWait::DeviceServiceWait(
    const std::string& script, Welder welder, std::chrono::milliseconds limit, std::optional<int> controllerAdminPort)
{
    const auto address = DeviceProxyAddress::find(script);
    if (!address) {
        m_done = true;
        return;
    }
    m_thread = std::thread([this, address = *address, welder = std::move(welder), limit, controllerAdminPort] {
        // A cancel shuts the question's connection down, maybe while it is
        // written: the write is to fail, not to end the host with SIGPIPE.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        wait(address, welder, limit, controllerAdminPort);
    });
}

DeviceServiceWait::~DeviceServiceWait()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool DeviceServiceWait::done() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_done;
}

std::string DeviceServiceWait::problem() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_problem;
}

void DeviceServiceWait::cancel()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_cancelled = true;
    m_changed.notify_all();
    cutQuestionSocket();
    // A client stopped before its question has opened its connection cuts
    // nothing, and the question would go on for weld_agent's answer time:
    // it is stopped again until the question has ended, which it does at
    // once when cut.
    while (m_asking) {
        m_asking->stop();
        m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
}

bool DeviceServiceWait::cancelled() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_cancelled;
}

void DeviceServiceWait::waitUntilDone()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_done; });
}

void DeviceServiceWait::finish(std::string problem)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_problem = std::move(problem);
        m_done = true;
    }
    m_changed.notify_all();
}

nlohmann::json DeviceServiceWait::askWeldAgent(
    httplib::Client& client, const std::string& path, const char* method, const nlohmann::json& params)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_cancelled)
            return nlohmann::json();
        m_asking = &client;
    }
    const nlohmann::json answer = ask(client, path, method, params);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_asking = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_socketLock);
        if (m_questionSocket >= 0)
            ::close(m_questionSocket);
        m_questionSocket = -1;
    }
    m_changed.notify_all();
    return answer;
}

// The client makes the socket, and connects it, holding a lock of its own
// that its stop() takes too: hence a lock of the socket's own here, which
// a cancel may take while it holds m_lock.
void DeviceServiceWait::questionSocketMade(int socket)
{
    std::lock_guard<std::mutex> lock(m_socketLock);
    // A copy of its own: the client closes the socket once the question is
    // over, and its number may then be another's by the time a cancel comes.
    if (m_questionSocket >= 0)
        ::close(m_questionSocket);
    m_questionSocket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (m_questionsCut)
        ::shutdown(socket, SHUT_RDWR);
}

// Shut down, the question's socket ends a connection under way too, which
// stopping the client does not.
void DeviceServiceWait::cutQuestionSocket()
{
    std::lock_guard<std::mutex> lock(m_socketLock);
    m_questionsCut = true;
    if (m_questionSocket >= 0)
        ::shutdown(m_questionSocket, SHUT_RDWR);
}

bool DeviceServiceWait::pause(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return !m_changed.wait_for(lock, delay, [this] { return m_cancelled; });
}

void DeviceServiceWait::wait(const DeviceProxyAddress& address, const Welder& welder, std::chrono::milliseconds limit,
    std::optional<int> controllerAdminPort)
{
    httplib::Client client(address.host, address.port);
    // weld_agent listens at once or not at all; its answers wait for the
    // controller. A cancel cuts a question under way.
    client.set_connection_timeout(0, 500000);
    client.set_read_timeout(answerTime);
    client.set_socket_options([this](int socket) { questionSocketMade(socket); });
    const std::string cancelledProblem = kCancelled;
    const std::string where = address.host + ":" + std::to_string(address.port);
    const auto giveUpAt = std::chrono::steady_clock::now() + limit;
    std::string problem;
    for (;;) {
        const nlohmann::json loggedIn = askWeldAgent(client, address.path, "isHostAccesible", nlohmann::json::array());
        if (loggedIn.is_null()) {
            problem = "weld_agent does not answer on " + where + " (waited " + seconds(limit) + ")";
        } else if (loggedIn != true) {
            problem = "weld_agent has not logged into the controller (waited " + seconds(limit) + ")";
        } else if (welder.kind == Welder::Kind::None) {
            finish(std::string());
            return;
        } else if (welder.kind == Welder::Kind::Protocol) {
            const nlohmann::json protocol
                = askWeldAgent(client, address.path, "getVendorName", nlohmann::json::array());
            if (protocol.is_string() && !protocol.get<std::string>().empty()) {
                finish(controllerAdminPort ? awaitWelderSignals(client, address, *controllerAdminPort, limit)
                                           : std::string());
                return;
            }
            if (protocol.is_string()) {
                finish(drivesNoWelder(welder.machine));
                return;
            }
            problem = "weld_agent does not say which welder it drives (waited " + seconds(limit) + ")";
        } else {
            // weld_agent tells whether it drives the direct driver only by
            // taking its selection: the installation has selected it
            // already, so this repeats what is in force.
            const nlohmann::json taken
                = askWeldAgent(client, address.path, "setVendorName", nlohmann::json::array({directDriverVendor}));
            if (taken == 0) {
                finish(std::string());
                return;
            }
            problem = "weld_agent has not taken the welder the installation names (\"" + std::string(directDriverVendor)
                + "\"): it answered " + (taken.is_null() ? std::string("nothing") : taken.dump()) + " (waited "
                + seconds(limit) + ")";
        }
        // A cancel cuts the question under way: it is said, whatever the answer.
        const bool timeLeft = std::chrono::steady_clock::now() < giveUpAt;
        if (!pause(timeLeft ? std::chrono::milliseconds(100) : std::chrono::milliseconds(0))) {
            problem = cancelledProblem;
            break;
        }
        if (!timeLeft)
            break;
    }
    finish(problem);
}

// weld_agent registers its welder's signals on the controller after it has
// logged in, one or two requests each (26 in all): beside a slow controller
// that takes a while (some 35 s beside one answering in 1.2 s a request),
// and a run that came first would end at its first command of a signal
// still missing. The controller's admin port tells which it holds, without
// a request of weld_agent's that would hold its registration up; the wait
// lasts as long as another one comes within the limit.
std::string DeviceServiceWait::awaitWelderSignals(
    httplib::Client& client, const DeviceProxyAddress& address, int adminPort, std::chrono::milliseconds limit)
{
    const nlohmann::json ip = askWeldAgent(client, address.path, "getDeviceIP", nlohmann::json::array());
    const nlohmann::json port = askWeldAgent(client, address.path, "getDevicePort", nlohmann::json::array());
    if (cancelled())
        return kCancelled;
    if (!ip.is_string() || !port.is_number_integer())
        return "weld_agent does not say where its welder is";
    const std::string device = ip.get<std::string>() + "," + std::to_string(port.get<int>());
    httplib::Client admin("127.0.0.1", adminPort);
    admin.set_connection_timeout(0, 500000);
    admin.set_read_timeout(std::chrono::seconds(2));
    std::size_t held = 0;
    auto giveUpAt = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const nlohmann::json modbus = ask(admin, "/jsonrpc", "getModbus");
        // A controller without that port: the run's hand-over says what is wrong.
        if (!modbus.is_object())
            return std::string();
        const nlohmann::json signals = modbus.value("signals", nlohmann::json::object());
        std::size_t holds = 0;
        for (const std::string& name : welderSignals())
            holds += signals.contains(name) && signals[name].value("device", std::string()) == device;
        if (holds == welderSignals().size())
            return std::string();
        if (holds > held) {
            held = holds;
            giveUpAt = std::chrono::steady_clock::now() + limit;
        }
        if (std::chrono::steady_clock::now() >= giveUpAt)
            return "weld_agent has registered " + std::to_string(holds) + " of the "
                + std::to_string(welderSignals().size()) + " signals of its welder (" + device
                + ") on the controller, and none more in " + seconds(limit);
        if (!pause(std::chrono::milliseconds(100)))
            return kCancelled;
    }
}
