#pragma once

// A node that carries a number among the nodes of its kind under one
// parent; the parent gives a new child the next free one (NodeNumbering)
// and the child's title follows, unless the user named it.
class NumberedNode
{
public:
    virtual ~NumberedNode() = default;

    virtual void setNumber(short number) = 0;
};
