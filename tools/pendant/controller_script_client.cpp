/*
 * Talks to the controller on this machine over two ports: JSON-RPC over HTTP on the admin port,
 * and bare words on the text command port. Each JSON-RPC request goes through post(), which sends
 * the body in pieces, repeats a short request at most once, and turns the answer into its result
 * or an exception. load() uploads a script and then polls run() until the compile has ended. cut()
 * breaks off the request under way and makes post() refuse further ones.
 */
#include "controller_script_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <httplib.h>
#include <jsonrpccxx/request_limits.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "json_text_call.h"

namespace {

using Clock = std::chrono::steady_clock;

// A request this short is made again, once, when the connection kept from
// the call before turns out closed: the controller closes connections
// that wait idle, to make room or after some seconds. Every call of this
// client may be made twice.
constexpr std::size_t kMaxRepeatedRequest = 64 * 1024;
// How often the compile of a script handed over is looked at.
constexpr std::chrono::milliseconds kCompileLook{20};

// Decimal megabytes, not MiB: 1500000 bytes read "1.5 MB".
std::string megabytes(std::size_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string seconds(Clock::duration time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(time).count());
    return text;
}

} // namespace

ControllerScriptClient::ControllerScriptClient(int adminPort, int textPort, std::chrono::milliseconds answerTime)
    : m_admin(std::make_unique<httplib::Client>("127.0.0.1", adminPort))
    , m_textPort(textPort)
    , m_answerTime(answerTime)
{
    m_admin->set_connection_timeout(2, 0);
    m_admin->set_tcp_nodelay(true);
    // Lets the next call reuse the connection; m_connectionKept notes whether the last answer left
    // it open.
    m_admin->set_keep_alive(true);
}

ControllerScriptClient::~ControllerScriptClient() = default;

nlohmann::json ControllerScriptClient::call(const std::string& method, const nlohmann::json& params)
{
    const std::string text
        = nlohmann::json{{"jsonrpc", "2.0"}, {"id", m_nextId++}, {"method", method}, {"params", params}}.dump();
    // The text is built once, so a repeated request carries the same id. The view points into the
    // local text, which outlives the call because post() returns only when the exchange is over.
    return post(method, text.size(), [&text](std::size_t offset) { return std::string_view(text).substr(offset); });
}

nlohmann::json ControllerScriptClient::post(const std::string& method, std::size_t size, const Pieces& pieces)
{
    // A script of many megabytes takes the controller seconds to read and
    // check: the wait grows with it, as the controller's wait for its
    // upload does.
    const auto answerTime = jsonrpccxx::AnswerTimeFor(size, m_answerTime);
    // httplib takes whole seconds and microseconds apart: 7500 ms become 7 and 500000.
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(answerTime);
    const auto fraction = std::chrono::duration_cast<std::chrono::microseconds>(answerTime - whole);
    m_admin->set_read_timeout(whole.count(), fraction.count());
    m_admin->set_write_timeout(whole.count(), fraction.count());
    // Only the first round may repeat, and only on a kept connection with at most 65536 bytes; the
    // loop step clears the flag, so there are two attempts at most.
    for (bool mayRepeat = m_connectionKept && size <= kMaxRepeatedRequest;; mayRepeat = false) {
        if (m_cut)
            throw std::runtime_error("the call of " + method + " to the controller was cut");
        std::size_t sent = 0;
        bool cut = false;
        const auto start = Clock::now();
        const auto response = m_admin->Post(
            "/jsonrpc", size,
            [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                const std::string_view piece = pieces(offset);
                if (piece.empty())
                    return false;
                // A failed write still returns true: httplib then reports Error::Write, whereas
                // false would make it Error::Canceled, and the test for a closed connection below
                // relies on Write. The failed piece is not counted: if the one at offset 3000000
                // fails, sent stays at 3000000.
                cut = !sink.write(piece.data(), piece.size());
                sent = cut ? offset : offset + piece.size();
                return true;
            },
            "application/json");
        const auto took = Clock::now() - start;
        // Without a response this turns false, so the next call does not count on an old
        // connection.
        m_connectionKept = response && response->get_header_value("Connection") != "close";
        if (response) {
            nlohmann::json answer = nlohmann::json::parse(response->body, nullptr, false);
            if (response->status != 200 || answer.is_discarded() || !answer.is_object())
                throw std::runtime_error("the controller's answer to " + method + " is not JSON (HTTP "
                    + std::to_string(response->status) + ")");
            if (answer.contains("error")) {
                // Of whatever shape: reading it must not fail in turn.
                const nlohmann::json& error = answer["error"];
                // An error object gives its "message", any other value stands for itself. A string
                // is shown as it is, the rest as JSON, so a bare 42 reads "42" and a missing
                // message "null".
                const nlohmann::json message = error.is_object() ? error.value("message", nlohmann::json()) : error;
                throw std::runtime_error("the controller refused " + method + ": "
                    + (message.is_string() ? message.get<std::string>() : message.dump()));
            }
            // Moved out rather than copied: a page of the timeline is
            // megabytes of values.
            const auto result = answer.find("result");
            return result != answer.end() ? std::move(*result) : nlohmann::json();
        }
        // httplib reports Read or Write both for a time-out and for a closed connection, so the
        // time taken decides: with 10 s allowed, a failure after 4 s counts as closed, one after
        // 9.5 s as a time-out.
        const httplib::Error error = response.error();
        if (error == httplib::Error::Connection)
            throw std::runtime_error("the controller does not answer on 127.0.0.1 (start controller_sim)");
        // Closed by the controller rather than given up on by this client.
        const bool closed
            = took < answerTime * 9 / 10 && (error == httplib::Error::Read || error == httplib::Error::Write);
        if (closed && mayRepeat)
            continue;
        if (cut && closed)
            throw std::runtime_error("the controller cut the upload of " + method + " after " + megabytes(sent) + " of "
                + megabytes(size) + " (" + seconds(took) + ")");
        if (cut)
            throw std::runtime_error("the controller did not take the upload of " + method + " within "
                + seconds(answerTime) + " (" + megabytes(sent) + " of " + megabytes(size) + " sent)");
        if (closed)
            throw std::runtime_error("the controller closed the connection before it answered " + method);
        // Rounded up, so that 200 ms reads as 1 s and not as 0 s.
        throw NoAnswerInTime("the controller did not answer " + method + " within "
            + std::to_string(std::chrono::ceil<std::chrono::seconds>(answerTime).count()) + " s");
    }
}

nlohmann::json ControllerScriptClient::load(const std::string& script)
{
    JsonTextCall body(m_nextId++, "loadScript", script);
    // The controller would refuse it only once it had come whole.
    if (body.size() > kMaxUploadBytes)
        throw std::runtime_error("the program's script is too large for the controller: its upload is "
            + megabytes(body.size()) + ", over the controller's limit of " + std::to_string(kMaxUploadBytes >> 20)
            + " MiB (" + megabytes(kMaxUploadBytes) + "); nothing was sent");
    nlohmann::json answer = post("loadScript", body.size(), [&body](std::size_t offset) { return body.piece(offset); });
    nlohmann::json state = run();
    while (state.value("compiling", false)) {
        std::this_thread::sleep_for(kCompileLook);
        state = run();
    }
    if (state.contains("compile_error")) {
        answer["compile_error"] = state["compile_error"];
        answer["line"] = state.value("line", 0);
    }
    return answer;
}

void ControllerScriptClient::setRealTime(bool realTime)
{
    // The braces make a parameter list with one object in it: [{"real_time":true}].
    call("setRunOptions", {{{"real_time", realTime}}});
}

nlohmann::json ControllerScriptClient::run()
{
    return call("getRun", nlohmann::json::array());
}

nlohmann::json ControllerScriptClient::timelinePage(std::size_t from)
{
    nlohmann::json page = call("getTimeline", {from});
    if (!page.is_array())
        return nlohmann::json::array();
    return page;
}

nlohmann::json ControllerScriptClient::timeline(std::size_t from)
{
    // The controller answers a long timeline in pages.
    nlohmann::json events = nlohmann::json::array();
    for (;;) {
        // The next page starts behind the events already held: from 10, after a page of 500, it
        // asks for 510. An empty page ends the loop, and timelinePage() also gives one for an
        // answer that is no array.
        nlohmann::json page = timelinePage(from + events.size());
        if (page.empty())
            return events;
        for (auto& event : page)
            events.push_back(std::move(event));
    }
}

std::vector<double> ControllerScriptClient::toolPose()
{
    const nlohmann::json state = call("getState", nlohmann::json::array());
    const nlohmann::json pose = state.is_object()
        ? state.value("robot", nlohmann::json::object()).value("tcp_pose", nlohmann::json())
        : nlohmann::json();
    // A missing "robot" or "tcp_pose" arrives here as null and is refused like a pose without
    // exactly six numbers.
    if (!pose.is_array() || pose.size() != 6
        || !std::all_of(pose.begin(), pose.end(), [](const auto& v) { return v.is_number(); }))
        throw std::runtime_error("the controller did not tell where the arm is");
    return pose.get<std::vector<double>>();
}

void ControllerScriptClient::cut()
{
    // Set before stop(): the request that stop() breaks off may look like a closed connection, and
    // post() must then find the flag set instead of sending again.
    m_cut = true;
    m_admin->stop();
}

void ControllerScriptClient::sendWord(const std::string& word)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("no socket for the controller's text command port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_textPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each word gets a connection of its own and goes out byte for byte, with nothing appended and
    // no reply read. A partial send counts as failed, and MSG_NOSIGNAL turns a broken connection
    // into an error instead of a SIGPIPE that would end the process. The outcome is kept so that
    // the socket is closed before the throw.
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, word.data(), word.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(word.size());
    ::close(fd);
    if (!sent)
        throw std::runtime_error(
            "the controller's text command port " + std::to_string(m_textPort) + " does not take \"" + word + "\"");
}
