#include "controller_script_client.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <httplib.h>
#include <jsonrpccxx/request_limits.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ControllerScriptClient::ControllerScriptClient(int adminPort, int textPort, std::chrono::milliseconds answerTime)
    : m_admin(std::make_unique<httplib::Client>("127.0.0.1", adminPort))
    , m_textPort(textPort)
    , m_answerTime(answerTime)
{
    m_admin->set_connection_timeout(2, 0);
    m_admin->set_tcp_nodelay(true);
}

ControllerScriptClient::~ControllerScriptClient() = default;

nlohmann::json ControllerScriptClient::call(const std::string& method, const nlohmann::json& params)
{
    const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", m_nextId++}, {"method", method}, {"params", params}};
    const std::string text = request.dump();
    // A script of many megabytes takes the controller seconds to read and
    // check: the wait grows with it. The text is sent as it is, not copied.
    const auto answerTime = jsonrpccxx::AnswerTimeFor(text.size(), m_answerTime);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(answerTime);
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(answerTime - seconds);
    m_admin->set_read_timeout(seconds.count(), microseconds.count());
    m_admin->set_write_timeout(seconds.count(), microseconds.count());
    const auto response = m_admin->Post(
        "/jsonrpc", text.size(),
        [&text](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(text.data() + offset, length);
        },
        "application/json");
    if (!response && response.error() == httplib::Error::Connection)
        throw std::runtime_error("the controller does not answer on 127.0.0.1 (start controller_sim)");
    if (!response)
        throw std::runtime_error("the controller did not answer " + method + " within "
            + std::to_string(std::chrono::ceil<std::chrono::seconds>(answerTime).count()) + " s");
    const nlohmann::json answer = nlohmann::json::parse(response->body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        throw std::runtime_error("the controller's answer to " + method + " is not JSON");
    if (answer.contains("error"))
        throw std::runtime_error(
            "the controller refused " + method + ": " + answer["error"].value("message", std::string("?")));
    return answer.value("result", nlohmann::json());
}

nlohmann::json ControllerScriptClient::load(const std::string& script)
{
    return call("loadScript", {script});
}

void ControllerScriptClient::setRealTime(bool realTime)
{
    call("setRunOptions", {{{"real_time", realTime}}});
}

nlohmann::json ControllerScriptClient::run()
{
    return call("getRun", nlohmann::json::array());
}

nlohmann::json ControllerScriptClient::timeline(std::size_t from)
{
    // The controller answers a long timeline in pages.
    nlohmann::json events = nlohmann::json::array();
    for (;;) {
        const nlohmann::json page = call("getTimeline", {from + events.size()});
        if (!page.is_array() || page.empty())
            return events;
        for (const auto& event : page)
            events.push_back(event);
    }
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
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, word.data(), word.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(word.size());
    ::close(fd);
    if (!sent)
        throw std::runtime_error(
            "the controller's text command port " + std::to_string(m_textPort) + " does not take \"" + word + "\"");
}
