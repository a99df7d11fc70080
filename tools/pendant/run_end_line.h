#ifndef PENDANT_RUN_END_LINE_H
#define PENDANT_RUN_END_LINE_H

#include <nlohmann/json.hpp>

namespace tesk::velk_scope {
class ScriptLineNodes;
} // namespace tesk::velk_scope

// The line a run that ended in an error is told at. The controller gives the
// line of the innermost call the error passed through, and the lines of the
// calls around it (the run's "stack"). Where that line lies in a function a
// node wrote for the nodes below it (the weld program's device proxy, which
// every welder command of the nodes goes through), the line of the node
// below that called it is told instead, and so on outward: the technician
// learns which node's command failed, not that the common function did. A
// line of a node that no node below it called (a node's own statement, a
// function a sibling wrote) is told as the controller gives it.
class RunEndLine
{
public:
    RunEndLine() = delete;

    // `run` with its "line" moved so, by the lines of the run's own script.
    static nlohmann::json placed(const tesk::velk_scope::ScriptLineNodes& scriptLines, nlohmann::json run);
};

#endif
