#include "printed_timeline.h"

#include <ostream>

#include "controller_script_client.h"
#include "program_runner.h"

PrintedTimeline::PrintedTimeline(bool keepToolPath)
    : m_keepToolPath(keepToolPath)
{ }

PrintedTimeline PrintedTimeline::print(ControllerScriptClient& controller, std::ostream& out, bool keepToolPath)
{
    PrintedTimeline timeline(keepToolPath);
    for (std::size_t from = 0;;) {
        nlohmann::json page = controller.timelinePage(from);
        if (page.empty())
            break;
        from += page.size();
        for (auto& event : page) {
            out << ProgramRunner::describe(event) << '\n';
            timeline.keep(event);
        }
    }
    out.flush();
    return timeline;
}

void PrintedTimeline::keep(nlohmann::json& event)
{
    if (m_keepToolPath)
        m_toolPath.take(event);
    if (ProgramRunner::isAbort(event)) {
        m_endEvents.push_back(std::move(m_previous));
        m_endEvents.push_back(event);
    }
    m_previous = std::move(event);
}
