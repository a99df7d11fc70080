#pragma once

#include <QList>
#include <string>

// A parent that numbers its children by kind (an approach point, a weld
// start, a spot-weld project): a node added among them takes a number none
// of its kind uses. Children are recognised by the kind's display name in
// their titles, so a child the user renamed without it counts for none.
class ChildNumbering
{
public:
    virtual ~ChildNumbering() = default;

    // The numbers the children titled with `displayName` use, each once.
    virtual QList<short> numbersOfChildren(const std::string& displayName) = 0;
};
