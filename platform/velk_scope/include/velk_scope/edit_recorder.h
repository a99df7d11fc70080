#pragma once

#include <memory>

namespace tesk::velk_scope {

// One recorded effect of a change: a data-model write or a tree edit. It can
// be taken back and applied again without running the change that made it.
class UndoableEdit
{
public:
    virtual ~UndoableEdit() = default;

    virtual void undo() = 0;
    virtual void redo() = 0;
};

// Where the data models and the program tree report their effects; the undo
// stack keeps them while a recorded change runs.
class EditRecorder
{
public:
    virtual ~EditRecorder() = default;

    // True while a change is being recorded (and not while history is replayed).
    virtual bool isRecording() const = 0;
    virtual void record(std::unique_ptr<UndoableEdit> edit) = 0;
};

} // namespace tesk::velk_scope
