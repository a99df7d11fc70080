#include "device_service_wait.h"

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/installations_welder.h"

const char* const DeviceServiceWait::directDriverVendor = "AOTAI";
const std::chrono::milliseconds DeviceServiceWait::answerTime{6000};

namespace {

// One JSON-RPC call: the HTTP answer, or why none came.
httplib::Result post(httplib::Client& client, const std::string& path, const char* method, const nlohmann::json& params)
{
    const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}};
    return client.Post(path, request.dump(), "application/json");
}

// The call's answer; an empty value when it was not answered with one.
nlohmann::json resultOf(const httplib::Result& response)
{
    if (!response || response->status != 200)
        return nlohmann::json();
    const nlohmann::json answer = nlohmann::json::parse(response->body, nullptr, false);
    return answer.is_object() ? answer.value("result", nlohmann::json()) : nlohmann::json();
}

// The JSON-RPC error of a method the server does not know.
constexpr int kMethodNotFound = -32601;

// What one reading of the controller's admin port tells of the signals it
// holds.
struct SignalsReading
{
    enum class Kind {
        Signals, // the signals the controller holds, in `signals`
        NoSuchPort, // the controller has no such port, or no such reading on it
        NotAnswered, // not known yet: the reading is asked again
    };
    Kind kind = Kind::NotAnswered;
    nlohmann::json signals;
};

SignalsReading signalsOf(const httplib::Result& response)
{
    using Kind = SignalsReading::Kind;
    if (!response) {
        // Refused: nothing listens there. A connection or an answer that
        // takes too long says nothing of the port: a controller on a loaded
        // machine may well answer the next reading.
        return {response.error() == httplib::Error::Connection ? Kind::NoSuchPort : Kind::NotAnswered, {}};
    }
    if (response->status == 404)
        return {Kind::NoSuchPort, {}};
    const nlohmann::json answer = nlohmann::json::parse(response->body, nullptr, false);
    const nlohmann::json error = answer.is_object() ? answer.value("error", nlohmann::json()) : nlohmann::json();
    if (error.is_object() && error.value("code", nlohmann::json()) == kMethodNotFound)
        return {Kind::NoSuchPort, {}};
    const nlohmann::json result = resultOf(response);
    if (!result.is_object())
        return {Kind::NotAnswered, {}};
    return {Kind::Signals, result.value("signals", nlohmann::json::object())};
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

std::string DeviceServiceWait::progress() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_progress;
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
    return resultOf(call(client, path, method, params));
}

httplib::Result DeviceServiceWait::call(
    httplib::Client& client, const std::string& path, const char* method, const nlohmann::json& params)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_cancelled)
            return httplib::Result(nullptr, httplib::Error::Canceled);
        m_asking = &client;
    }
    httplib::Result response = post(client, path, method, params);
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
    return response;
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
        // weld_agent names its welder without asking the controller: one
        // that is not the installation's is told at once, logged in or not.
        std::optional<std::string> drivesAnother;
        if (welder.kind == Welder::Kind::Protocol) {
            drivesAnother = anotherWelderThanTheInstallations(client, address.path, welder);
            if (drivesAnother && !drivesAnother->empty()) {
                finish(*drivesAnother);
                return;
            }
        }
        const nlohmann::json loggedIn = askWeldAgent(client, address.path, "isHostAccesible", nlohmann::json::array());
        if (loggedIn.is_null()) {
            problem = "weld_agent does not answer on " + where + " (waited " + seconds(limit) + ")";
        } else if (loggedIn != true) {
            problem = "weld_agent has not logged into the controller (waited " + seconds(limit) + ")";
        } else if (welder.kind == Welder::Kind::None) {
            finish(std::string());
            return;
        } else if (welder.kind == Welder::Kind::Protocol) {
            if (drivesAnother) {
                finish(controllerAdminPort ? awaitWelderSignals(client, address, *controllerAdminPort, limit)
                                           : std::string());
                return;
            }
            problem = "weld_agent does not say which welder it drives (waited " + seconds(limit) + ")";
        } else if (const auto drives = anotherWelderThanTheInstallations(client, address.path, welder);
                   drives && drives->empty()) {
            // The installation's selection is taken: selected again, the
            // driver's welder would be made anew for nothing.
            finish(std::string());
            return;
        } else {
            // The installation has selected it already, but weld_agent may
            // not have carried that out yet: this repeats what is in force.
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

std::optional<std::string> DeviceServiceWait::anotherWelderThanTheInstallations(
    httplib::Client& client, const std::string& path, const Welder& welder)
{
    const InstallationsWelder installations(welder.kind == Welder::Kind::DirectDriver
            ? InstallationsWelder::Kind::DirectDriver
            : InstallationsWelder::Kind::Protocol,
        welder.machine);
    const nlohmann::json protocol = askWeldAgent(client, path, "getVendorName", nlohmann::json::array());
    if (!protocol.is_string())
        return std::nullopt;
    // No protocol, no Modbus welder: nothing more to ask.
    if (protocol.get<std::string>().empty() && welder.kind == Welder::Kind::Protocol)
        return installations.problem(protocol.get<std::string>(), std::string());
    const nlohmann::json driven = askWeldAgent(client, path, "getDrivenWelder", nlohmann::json::array());
    if (!driven.is_string())
        return std::nullopt;
    return installations.problem(protocol.get<std::string>(), driven.get<std::string>());
}

// weld_agent registers its welder's signals on the controller after it has
// logged in, one or two requests each (26 in all): beside a slow controller
// that takes a while (some 35 s beside one answering in 1.2 s a request),
// and a run that came first would end at its first command of a signal
// still missing. The controller's admin port tells which it holds, without
// a request of weld_agent's that would hold its registration up; the wait
// lasts as long as another one comes within the limit. A reading that is
// not answered tells nothing: only a controller that has no such port lets
// the run go on without the signals known.
std::string DeviceServiceWait::awaitWelderSignals(
    httplib::Client& client, const DeviceProxyAddress& address, int adminPort, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    using Kind = SignalsReading::Kind;
    const nlohmann::json ip = askWeldAgent(client, address.path, "getDeviceIP", nlohmann::json::array());
    const nlohmann::json port = askWeldAgent(client, address.path, "getDevicePort", nlohmann::json::array());
    if (cancelled())
        return kCancelled;
    if (!ip.is_string() || !port.is_number_integer())
        return "weld_agent does not say where its welder is";
    const std::string device = ip.get<std::string>() + "," + std::to_string(port.get<int>());
    const std::size_t all = welderSignals().size();
    httplib::Client admin("127.0.0.1", adminPort);
    admin.set_connection_timeout(0, 500000);
    std::optional<std::size_t> lastHeld;
    std::size_t held = 0;
    auto giveUpAt = Clock::now() + limit;
    for (;;) {
        // A reading gets what is left of the wait, so that a controller on
        // a loaded machine is waited for rather than asked again and again,
        // and the wait still gives up in its time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUpAt - Clock::now());
        admin.set_read_timeout(std::max(left, std::chrono::milliseconds(100)));
        const SignalsReading reading = signalsOf(call(admin, "/jsonrpc", "getModbus", nlohmann::json::array()));
        // A controller without that port: the run's hand-over says what is wrong.
        if (reading.kind == Kind::NoSuchPort)
            return std::string();
        if (reading.kind == Kind::Signals) {
            std::size_t holds = 0;
            for (const std::string& name : welderSignals())
                holds
                    += reading.signals.contains(name) && reading.signals[name].value("device", std::string()) == device;
            if (holds == all)
                return std::string();
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_progress = std::to_string(holds) + " of the " + std::to_string(all) + " signals of its welder ("
                    + device + ") are on the controller";
            }
            if (holds > held) {
                held = holds;
                giveUpAt = Clock::now() + limit;
            }
            lastHeld = holds;
        }
        if (Clock::now() >= giveUpAt) {
            if (!lastHeld)
                return "the controller did not tell which of the " + std::to_string(all) + " signals of its welder ("
                    + device + ") weld_agent has registered: its admin port did not answer within " + seconds(limit);
            return "weld_agent has registered " + std::to_string(*lastHeld) + " of the " + std::to_string(all)
                + " signals of its welder (" + device + ") on the controller, and none more in " + seconds(limit);
        }
        if (!pause(std::chrono::milliseconds(100)))
            return kCancelled;
    }
}
