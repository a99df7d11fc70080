#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

// The pendant's line to the controller's script runtime: the script is
// handed over on the controller's admin port, "play", "stop" and "pause"
// go to its text command port, as the teach pendant sends them. The admin
// calls share one connection, kept open between them (the run is followed
// by a call every few milliseconds). Every failure to reach the controller
// throws std::runtime_error with a message for the user, naming the call
// and what became of it: not answered in time (NoAnswerInTime), or its
// upload cut.
class ControllerScriptClient
{
public:
    // `answerTime`: how long a call may take, and a second more for each
    // megabyte it sends (a large program's script).
    static constexpr int defaultAdminPort = 30100;

    explicit ControllerScriptClient(int adminPort = defaultAdminPort, int textPort = 29999,
        std::chrono::milliseconds answerTime = std::chrono::seconds(10));
    ~ControllerScriptClient();

    // A call the controller did not answer within its time: it stands still
    // or is swamped, and may well answer the next one.
    class NoAnswerInTime : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // The largest request the controller's admin port takes: a script
    // whose upload would be larger is refused before anything is sent.
    static constexpr std::size_t kMaxUploadBytes = std::size_t(64) << 20;

    // The controller's answer: "loaded", and "compile_error" with "line"
    // when the script does not compile. The script is sent straight from
    // `script`, escaped as it goes, never copied. The controller answers
    // once the script has arrived and compiles it then: its run tells when
    // the compile is done, asked for until it is, each time answered at
    // once, so that the wait holds however busy the machine.
    nlohmann::json load(const std::string& script);
    // Real time (for a person watching) or as fast as the machine allows.
    void setRealTime(bool realTime);
    void play() { sendWord("play"); }
    void stop() { sendWord("stop"); }
    void pause() { sendWord("pause"); }
    // The run's state ("running", "finished", "error", ...) with "error",
    // "line" and "time" once it has ended.
    nlohmann::json run();
    // The run's timeline events from index `from` on, as many as the
    // controller gives in one answer (some megabytes); an empty list when
    // there are none from there on.
    nlohmann::json timelinePage(std::size_t from);
    // All the run's timeline events from index `from` on, read page by page.
    nlohmann::json timeline(std::size_t from = 0);
    // The arm's tool pose as the controller reports it now: x, y, z in
    // metres, then the orientation.
    std::vector<double> toolPose();
    // Safe from any thread: the admin call under way ends at once, failed,
    // and so does every later one. For an owner that goes while the
    // controller stands still.
    void cut();

private:
    // The body's bytes from an offset on; empty when there are none.
    using Pieces = std::function<std::string_view(std::size_t offset)>;

    nlohmann::json call(const std::string& method, const nlohmann::json& params);
    nlohmann::json post(const std::string& method, std::size_t size, const Pieces& pieces);
    void sendWord(const std::string& word);

    std::unique_ptr<httplib::Client> m_admin;
    int m_textPort;
    std::chrono::milliseconds m_answerTime;
    int m_nextId = 1;
    // Whether the last call left its connection open for the next.
    bool m_connectionKept = false;
    std::atomic<bool> m_cut{false};
};
