#pragma once

#include <functional>
#include <string>

namespace tesk::velk_scope {

// Groups the data-model writes and program-tree edits of one user action into
// one undo step.
class UndoRedoManager
{
public:
    virtual ~UndoRedoManager() = default;

    // Runs `change` at once. Every data-model write and tree edit made while it
    // runs becomes one undo step named `actionName`; a call nested inside
    // another joins the outermost step. When `change` throws, its effects are
    // rolled back and the exception goes on to the caller.
    virtual void recordChanges(const std::string& actionName, std::function<void()> change) = 0;

    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    // Replays the recorded effects backwards or forwards; the change function
    // is never run again. Return false when there is nothing to do.
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    // Name of the step that undo() or redo() would replay; empty when none.
    virtual std::string undoActionName() const = 0;
    virtual std::string redoActionName() const = 0;
};

} // namespace tesk::velk_scope
