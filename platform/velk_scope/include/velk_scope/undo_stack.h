#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/edit_recorder.h>
#include <velk_scope/undo_redo_manager.h>

namespace tesk::velk_scope {

// The reference host's undo manager. recordChanges() runs the change and
// keeps the effects that the data models and the tree report meanwhile as one
// step; undo and redo replay those effects. Hand it to the data models and the
// program model as their EditRecorder.
class UndoStack : public UndoRedoManager, public EditRecorder
{
public:
    void recordChanges(const std::string& actionName, std::function<void()> change) override;

    bool canUndo() const override;
    bool canRedo() const override;
    bool undo() override;
    bool redo() override;
    std::string undoActionName() const override;
    std::string redoActionName() const override;

    bool isRecording() const override;
    void record(std::unique_ptr<UndoableEdit> edit) override;

    // Forgets every step, for a new or loaded program.
    void clear();

private:
    struct Step
    {
        std::string name;
        std::vector<std::unique_ptr<UndoableEdit>> edits;
    };

    void undoEdits(Step& step);
    void redoEdits(Step& step);

    std::vector<Step> m_undoSteps;
    std::vector<Step> m_redoSteps;
    Step m_open;
    int m_depth = 0;
    bool m_replaying = false;
};

} // namespace tesk::velk_scope
