#pragma once

#include <functional>
#include <memory>

#include <velk_scope/application_models.h>
#include <velk_scope/program_api.h>
#include <velk_scope/program_api_provider.h>

namespace tesk::velk_scope {

// The program API of the reference host, and its provider. The program model
// is asked for each time, so nodes always reach the program being built or run.
class ReferenceProgramApi : public ApplicationApiOver<ProgramApi>,
                            public ProgramApiProvider,
                            public std::enable_shared_from_this<ReferenceProgramApi>
{
public:
    ReferenceProgramApi(std::shared_ptr<const ApplicationModels> models,
        std::function<std::shared_ptr<ProgramModel>()> program, std::shared_ptr<UndoRedoManager> undo,
        std::shared_ptr<WaypointModel> waypoints)
        : ApplicationApiOver<ProgramApi>(std::move(models))
        , m_program(std::move(program))
        , m_undo(std::move(undo))
        , m_waypoints(std::move(waypoints))
    { }

    std::shared_ptr<ProgramApi> getProgramApi() override { return shared_from_this(); }
    std::shared_ptr<ProgramModel> getProgramModel() override { return m_program ? m_program() : nullptr; }
    std::shared_ptr<UndoRedoManager> getUndoRedoManager() override { return m_undo; }
    std::shared_ptr<WaypointModel> getWaypointModel() override { return m_waypoints; }

private:
    std::function<std::shared_ptr<ProgramModel>()> m_program;
    std::shared_ptr<UndoRedoManager> m_undo;
    std::shared_ptr<WaypointModel> m_waypoints;
};

} // namespace tesk::velk_scope
