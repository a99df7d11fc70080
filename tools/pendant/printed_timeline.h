#ifndef PENDANT_PRINTED_TIMELINE_H
#define PENDANT_PRINTED_TIMELINE_H

#include <iosfwd>

#include <nlohmann/json.hpp>

#include "tool_path_moves.h"

class ControllerScriptClient;

// A run's timeline as `pendant run` prints it once the run has ended. It is
// read from the controller page by page, each event printed as it comes (a
// line of ProgramRunner::describe) and let go, but for what the run's end
// still needs: the tool path, when its picture is asked for, and the events
// the end's reason is read from. A long run's timeline, hundreds of
// megabytes as one JSON tree, is never held whole.
class PrintedTimeline
{
public:
    // Prints every event of the run's timeline on `out`; throws
    // std::runtime_error when the controller does not answer.
    static PrintedTimeline print(ControllerScriptClient& controller, std::ostream& out, bool keepToolPath);

    // The moves the tool-path chart draws; none unless asked to keep them.
    const ToolPathMoves& toolPath() const { return m_toolPath; }
    // Each abort with the event right before it, in the order they came:
    // what ProgramRunner::endReason reads of a timeline.
    const nlohmann::json& endEvents() const { return m_endEvents; }

private:
    explicit PrintedTimeline(bool keepToolPath);
    void keep(nlohmann::json& event);

    bool m_keepToolPath;
    ToolPathMoves m_toolPath;
    nlohmann::json m_endEvents = nlohmann::json::array();
    nlohmann::json m_previous = nlohmann::json::object();
};

#endif
