#ifndef PENDANT_PRINTED_TIMELINE_H
#define PENDANT_PRINTED_TIMELINE_H

#include <cstddef>
#include <iosfwd>

#include <nlohmann/json.hpp>

#include "tool_path_moves.h"

class ControllerScriptClient;

// A run's timeline as `pendant run` prints it, while the run goes and once
// it has ended. It is read from the controller page by page, as the Run tab
// reads it (the events from the first one not printed yet on), each event
// printed as it comes (a line of ProgramRunner::describe) and let go, but
// for what the run's end still needs: the tool path, when its picture is
// asked for, and the events the end's reason is read from. A long run's
// timeline, hundreds of megabytes as one JSON tree, is never held whole,
// and its end reads only what came last.
class PrintedTimeline
{
public:
    PrintedTimeline(std::ostream& out, bool keepToolPath);

    // Prints the next page of the events not printed yet, as a look while
    // the run goes; false when the controller holds none. Throws
    // std::runtime_error when the controller does not answer
    // (ControllerScriptClient::NoAnswerInTime when not in time).
    bool printNextPage(ControllerScriptClient& controller);
    // Prints every event not printed yet, page by page: once the run has
    // ended, the rest of its timeline. Throws as printNextPage().
    void printRest(ControllerScriptClient& controller);
    // How many events have been printed.
    std::size_t printed() const { return m_printed; }

    // The moves the tool-path chart draws; none unless asked to keep them.
    const ToolPathMoves& toolPath() const { return m_toolPath; }
    // Each abort with the event right before it, in the order they came:
    // what ProgramRunner::endReason reads of a timeline.
    const nlohmann::json& endEvents() const { return m_endEvents; }

private:
    void keep(nlohmann::json& event);

    std::ostream& m_out;
    bool m_keepToolPath;
    std::size_t m_printed = 0;
    ToolPathMoves m_toolPath;
    nlohmann::json m_endEvents = nlohmann::json::array();
    nlohmann::json m_previous = nlohmann::json::object();
};

#endif
