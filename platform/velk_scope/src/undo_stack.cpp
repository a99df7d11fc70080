/*
 * Keeps an undo and a redo history of named steps, each a list of edits. recordChanges opens a
 * step, the change it runs reports edits through record, and the finished step goes onto the undo
 * list. undo and redo move a step between the two lists while replaying its edits.
 */
#include <velk_scope/undo_stack.h>

namespace tesk::velk_scope {

namespace {

// Sets a flag for the lifetime of a scope, also when an exception leaves it.
class FlagGuard
{
public:
    explicit FlagGuard(bool& flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    // Restores the earlier value instead of false, so an inner guard does not end an outer one's
    // scope.
    ~FlagGuard() { m_flag = m_previous; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

} // namespace

void UndoStack::recordChanges(const std::string& actionName, std::function<void()> change)
{
    if (!change)
        return;
    if (m_depth > 0) {
        // A nested step joins the outermost one; a throw unwinds to it.
        ++m_depth;
        try {
            change();
        } catch (...) {
            --m_depth;
            throw;
        }
        --m_depth;
        return;
    }

    m_open = Step{actionName, {}};
    m_depth = 1;
    try {
        change();
    } catch (...) {
        m_depth = 0;
        // Take back what the change did so far: the model and the history
        // stay as they were before the step.
        Step failed = std::move(m_open);
        m_open = Step{};
        undoEdits(failed);
        throw;
    }
    m_depth = 0;
    Step done = std::move(m_open);
    m_open = Step{};
    // A change that recorded nothing adds no step and leaves the redo steps usable.
    if (done.edits.empty())
        return;
    m_undoSteps.push_back(std::move(done));
    // The redo steps were made on a state that this new step has replaced.
    m_redoSteps.clear();
}

bool UndoStack::canUndo() const
{
    return !m_undoSteps.empty() && m_depth == 0;
}
bool UndoStack::canRedo() const
{
    return !m_redoSteps.empty() && m_depth == 0;
}

bool UndoStack::undo()
{
    if (!canUndo())
        return false;
    Step step = std::move(m_undoSteps.back());
    m_undoSteps.pop_back();
    undoEdits(step);
    m_redoSteps.push_back(std::move(step));
    return true;
}

bool UndoStack::redo()
{
    if (!canRedo())
        return false;
    Step step = std::move(m_redoSteps.back());
    m_redoSteps.pop_back();
    redoEdits(step);
    m_undoSteps.push_back(std::move(step));
    return true;
}

std::string UndoStack::undoActionName() const
{
    return m_undoSteps.empty() ? std::string() : m_undoSteps.back().name;
}
std::string UndoStack::redoActionName() const
{
    return m_redoSteps.empty() ? std::string() : m_redoSteps.back().name;
}

bool UndoStack::isRecording() const
{
    // Replaying is checked as well as depth, so a recordChanges call triggered by a replayed edit
    // collects nothing and leaves both histories alone.
    return m_depth > 0 && !m_replaying;
}

void UndoStack::record(std::unique_ptr<UndoableEdit> edit)
{
    if (edit && isRecording())
        m_open.edits.push_back(std::move(edit));
}

void UndoStack::clear()
{
    m_undoSteps.clear();
    m_redoSteps.clear();
}

void UndoStack::undoEdits(Step& step)
{
    FlagGuard replaying(m_replaying);
    // Later edits may build on earlier ones: edits A, B, C are undone as C, B, A and redone as A,
    // B, C.
    for (auto it = step.edits.rbegin(); it != step.edits.rend(); ++it)
        (*it)->undo();
}

void UndoStack::redoEdits(Step& step)
{
    FlagGuard replaying(m_replaying);
    for (auto& edit : step.edits)
        edit->redo();
}

} // namespace tesk::velk_scope
