#pragma once

#include <string>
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
    // did not reach) is asked now. A node that is not defined is asked at
    // the same time why (UndefinedReason), when it can say.
    bool isDefined(ProgramNodeContribution& node);
    // Why the node is not defined, as it said when it was asked (asked now
    // when it was not); empty for a defined node and for one that does not
    // say.
    std::string whyNotDefined(ProgramNodeContribution& node);

private:
    struct Answer
    {
        bool defined = true;
        std::string why;
    };
    const Answer& answerOf(ProgramNodeContribution& node);

    std::unordered_map<const ProgramNodeContribution*, Answer> m_answers;
};

} // namespace tesk::velk_scope
