#pragma once

#include <memory>

#include <velk_scope/application_api.h>
#include <velk_scope/program_model.h>
#include <velk_scope/undo_redo_manager.h>
#include <velk_scope/waypoint_model.h>

namespace tesk::velk_scope {

// What a program node can reach: the application plus the program.
class ProgramApi : public ApplicationApi
{
public:
    virtual std::shared_ptr<ProgramModel> getProgramModel() = 0;
    virtual std::shared_ptr<UndoRedoManager> getUndoRedoManager() = 0;
    virtual std::shared_ptr<WaypointModel> getWaypointModel() = 0;
};

} // namespace tesk::velk_scope
