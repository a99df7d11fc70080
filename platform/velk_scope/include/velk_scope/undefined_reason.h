#pragma once

#include <string>

namespace tesk::velk_scope {

// What a program node can say of why it is not defined. A contribution may
// offer it beside ProgramNodeContribution: a host that finds the node not
// defined asks it too, and shows the answer with the node's title, so that
// a refused run says what to mend, not only where.
class UndefinedReason
{
public:
    virtual ~UndefinedReason() = default;

    // Why the node is not defined, for a person ("its end point is not
    // taught"); empty when it is defined.
    virtual std::string whyNotDefined() = 0;
};

} // namespace tesk::velk_scope
