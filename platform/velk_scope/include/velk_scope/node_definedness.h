#pragma once

#include <unordered_map>

#include <velk_scope/program_node_contribution.h>

namespace tesk::velk_scope {

// What the nodes of one program answered when asked whether they are
// defined. The script writer asks each node it writes just before the node
// writes its lines (ScriptTextWriter::askDefinedness): a node whose parent
// works something out once for all its children while they are written (a
// seam's plan) then answers from that, instead of working it out alone. A
// record serves one script and the check that goes with it; after an edit
// the nodes are asked anew, with a new record.
class NodeDefinedness
{
public:
    // The node's answer, asked once: a node not asked yet (one the script
    // did not reach) is asked now.
    bool isDefined(ProgramNodeContribution& node);

private:
    std::unordered_map<const ProgramNodeContribution*, bool> m_answers;
};

} // namespace tesk::velk_scope
