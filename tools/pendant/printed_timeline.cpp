/*
 * Each page goes from the controller to the output and then into keep(), with the running count
 * m_printed marking where the next page starts.
 */
#include "printed_timeline.h"

#include <ostream>

#include "controller_script_client.h"
#include "program_runner.h"

PrintedTimeline::PrintedTimeline(std::ostream& out, bool keepToolPath)
    : m_out(out)
    , m_keepToolPath(keepToolPath)
{ }

bool PrintedTimeline::printNextPage(ControllerScriptClient& controller)
{
    nlohmann::json page = controller.timelinePage(m_printed);
    if (page.empty())
        return false;
    m_printed += page.size();
    for (auto& event : page) {
        m_out << ProgramRunner::describe(event) << '\n';
        // Comes after the printing, since keep() moves the event away.
        keep(event);
    }
    // Whoever follows the output sees the run as it goes.
    m_out.flush();
    return true;
}

void PrintedTimeline::printRest(ControllerScriptClient& controller)
{
    while (printNextPage(controller)) { }
}

void PrintedTimeline::keep(nlohmann::json& event)
{
    if (m_keepToolPath)
        m_toolPath.take(event);
    if (ProgramRunner::isAbort(event)) {
        // A run whose first event is an abort pairs it with the empty object m_previous starts as.
        m_endEvents.push_back(std::move(m_previous));
        // Copied, as the event itself becomes m_previous below.
        m_endEvents.push_back(event);
    }
    m_previous = std::move(event);
}
