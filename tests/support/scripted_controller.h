#pragma once

// A stand-in for a controller's SDK port whose answers a test writes: it
// speaks the SDK's JSON-RPC over HTTP on 127.0.0.1 (plain calls and the
// batches a client hands over), answers each call by the test's script,
// and records what it was sent. For answers the simulator never gives:
// ones the SDK cannot read. It may keep the sessions its logins make, named
// in a form of the test's choosing (issueSessions), so that a test tells
// which are left behind.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>

namespace test_support {

class ScriptedController
{
public:
    using json = nlohmann::json;
    // One call's reply without "jsonrpc" and "id": {"result": ...} or
    // {"error": ...}. `inBatch`: the call came in a batch.
    using Script = std::function<json(const std::string& method, const json& params, bool inBatch)>;
    // A value written in an answer as a number no double holds (1e999):
    // the JSON library cannot hold one to write.
    static constexpr const char* kBeyondADouble = "<a number beyond a double>";
    static constexpr const char* kSessionHeader = "X-Velk-Session";

    // What a controller that takes everything answers: enough for a client
    // to connect, log in and find the robot, and 0 for any other call.
    static json takesEverything(const std::string& method, const json&, bool)
    {
        if (method == "hello")
            return {{"result", {{"version", "2.3"}}}};
        if (method == "login")
            return {{"result", {{"session", "scripted-session"}}}};
        if (method == "ping")
            return {{"result", {{"logged_in", true}}}};
        if (method == "getRobotNames")
            return {{"result", json::array({"rob1"})}};
        if (method == "getRuntimeStatus")
            return {{"result", 6}};
        if (method == "modbusGetSignalNames")
            return {{"result", json::array()}};
        return {{"result", 0}};
    }

    explicit ScriptedController(Script script = takesEverything)
        : script_(std::move(script))
    {
        // A controller a test stopped may have left its port's connections
        // waiting out their close: the port is taken over all the same.
        server_.set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        });
        server_.Post("/jsonrpc", [this](const httplib::Request& request, httplib::Response& response) {
            response.set_content(answer(request.body, request.get_header_value(kSessionHeader)), "application/json");
        });
    }
    ~ScriptedController()
    {
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    ScriptedController(const ScriptedController&) = delete;
    ScriptedController& operator=(const ScriptedController&) = delete;

    // Listens on the port; false when it cannot.
    bool start(int port)
    {
        if (!server_.bind_to_port("127.0.0.1", port))
            return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Until then a stop would not reach it.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server_.is_running();
    }

    void setScript(Script script)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        script_ = std::move(script);
    }

    // From now on every login makes a session, named in its answer by
    // `sessionOf(n)` for the n-th login (1 for the first): a text, or a
    // value of any other kind. A logout ends the session its header names
    // by that text (a value of another kind by its JSON text), or, in a
    // batch, the one a login before it in the batch made; a ping tells
    // whether the header names a session still held.
    void issueSessions(std::function<json(int)> sessionOf)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sessionOf_ = std::move(sessionOf);
    }
    // While set, a ping's login state is a text, which tells nothing.
    void answerLoginStatesUnreadably(bool unreadable)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unreadableLoginStates_ = unreadable;
    }
    // Every session ends, as when a controller restarts (its outputs as
    // they were).
    void endAllSessions()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        activeSessions_.clear();
    }
    // The sessions made and not ended, and the logins that made them.
    std::size_t activeSessions() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return activeSessions_.size();
    }
    int logins() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return logins_;
    }

    // Every request body received, oldest first (a batch as one array).
    std::vector<json> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

    // How many batches held a call of `method`.
    std::size_t batchesWith(const std::string& method) const
    {
        std::size_t count = 0;
        for (const json& body : received())
            if (body.is_array())
                for (const json& call : body)
                    if (call.value("method", std::string()) == method) {
                        ++count;
                        break;
                    }
        return count;
    }

private:
    static std::string sessionText(const json& session)
    {
        return session.is_string() ? session.get<std::string>() : session.dump();
    }

    // While sessions are kept: a login, logout or ping, and the refusal of
    // any other call without a session (as a controller refuses it);
    // nothing otherwise.
    std::optional<json> sessionCall(const std::string& method, const std::string& header, std::string& batchSession)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!sessionOf_)
            return std::nullopt;
        if (method == "login") {
            const json session = sessionOf_(++logins_);
            batchSession = sessionText(session);
            activeSessions_.insert(batchSession);
            return json{{"result", {{"session", session}}}};
        }
        if (method == "logout") {
            const std::string ended = activeSessions_.count(header) ? header : batchSession;
            activeSessions_.erase(ended);
            return json{{"result", 0}};
        }
        if (method == "ping" && unreadableLoginStates_)
            return json{{"result", {{"logged_in", "perhaps"}}}};
        if (method == "ping")
            return json{{"result", {{"logged_in", activeSessions_.count(header) > 0}}}};
        if (method != "hello" && !activeSessions_.count(header) && !activeSessions_.count(batchSession))
            return json{{"error", {{"code", -5}, {"message", "not logged in"}}}};
        return std::nullopt;
    }

    static std::string written(const json& reply)
    {
        std::string text = reply.dump();
        const std::string placeholder = json(kBeyondADouble).dump();
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
            text.replace(at, placeholder.size(), "1e999");
        return text;
    }

    std::string answer(const std::string& body, const std::string& header)
    {
        const json request = json::parse(body, nullptr, false);
        Script script;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(request);
            script = script_;
        }
        std::string batchSession;
        const auto reply = [&](const json& call, bool inBatch) {
            const std::string method = call.value("method", std::string());
            const json params = call.value("params", json::array());
            // The script sees every call, to delay its answer, say.
            json answer = script(method, params, inBatch);
            if (const auto kept = sessionCall(method, header, batchSession))
                answer = *kept;
            answer["jsonrpc"] = "2.0";
            answer["id"] = call.value("id", json());
            return answer;
        };
        if (request.is_array()) {
            json replies = json::array();
            for (const json& call : request)
                replies.push_back(reply(call, true));
            return written(replies);
        }
        return request.is_object() ? written(reply(request, false)) : std::string("{}");
    }

    httplib::Server server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    Script script_;
    std::vector<json> received_;
    std::function<json(int)> sessionOf_;
    std::set<std::string> activeSessions_;
    int logins_ = 0;
    bool unreadableLoginStates_ = false;
};

} // namespace test_support
