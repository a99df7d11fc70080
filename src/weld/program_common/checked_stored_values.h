#pragma once

namespace tesk::velk_scope {
class NodeDataModel;
}

// A program node whose stored values are read, and checked where its
// program is checked, through a NodeDataModel (every node its service
// makes): what it holds and which keys its settings read, as each kind.
class CheckedStoredValues
{
public:
    virtual const tesk::velk_scope::NodeDataModel& storedValues() const = 0;

protected:
    ~CheckedStoredValues() = default;
};
