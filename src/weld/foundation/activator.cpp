/*
 * Publishes one service object for each node type in the bundle context, under the interface the
 * host knows it by. Start builds a single property map and carries it through all the
 * registrations: vendor and version stay the same, while the name is replaced each time with one
 * derived from the service's type. Program nodes share a template helper; the installation node is
 * registered directly. A further program node type needs its header included here and one more
 * helper call in Start.
 */
#include "foundation/activator.h"

#include <cppmicroservices/bundle_context.h>
#include <velk_scope/installation_node_service.h>
#include <velk_scope/program_node_service.h>

#include "foundation/service_type_name.h"
#include "installation/weld_installation_node_service.h"
#include "positioning/approach/approach_program_node_service.h"
#include "positioning/exit/exit_program_node_service.h"
#include "positioning/initial/initial_program_node_service.h"
#include "positioning/transition/transition_program_node_service.h"
#include "program_root/multi_weld/multi_weld_program_node_service.h"
#include "program_root/weld/weld_program_node_service.h"
#include "program_root/weld_patterns/weld_patterns_program_node_service.h"
#include "seam/bind/bind_program_node_service.h"
#include "seam/circular/circular_program_node_service.h"
#include "seam/intersection_line/intersection_line_program_node_service.h"
#include "seam/linear/linear_program_node_service.h"
#include "spot/spot/spot_program_node_service.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_service.h"

namespace {

// Service must derive from ProgramNodeService, so that its shared_ptr converts to the interface
// pointer, and must be constructible without arguments.
template <typename Service>
void registerProgramNodeService(
    cppmicroservices::BundleContext& context, cppmicroservices::ServiceProperties& properties)
{
    // The map still holds the name of the service registered before, so this has to be replaced
    // before the map is handed over.
    properties["Name"] = serviceTypeName<Service>();
    context.RegisterService<tesk::velk_scope::ProgramNodeService>(std::make_shared<Service>(), properties);
}

} // namespace

void Activator::Start(cppmicroservices::BundleContext context)
{
    const cppmicroservices::Bundle bundle = context.GetBundle();
    // The explicit std::string fixes the type the property holds, which a bare literal would leave
    // as a character array; Version is held as an int.
    cppmicroservices::ServiceProperties properties{{"VendorName", std::string("velk-robotics")}, {"Version", 0}};

    // The installation comes first: program nodes look it up when they are made.
    properties["Name"] = serviceTypeName<WeldInstallationNodeService>();
    // Does not go through the helper: the interface differs, and the constructor takes the
    // bundle's location.
    context.RegisterService<tesk::velk_scope::InstallationNodeService>(
        std::make_shared<WeldInstallationNodeService>(bundle.GetLocation()), properties);

    // From here on only the name in the map changes, and each call overwrites it.
    registerProgramNodeService<WeldProgramNodeService>(context, properties);
    registerProgramNodeService<WeldPatternsProgramNodeService>(context, properties);
    registerProgramNodeService<ApproachProgramNodeService>(context, properties);
    registerProgramNodeService<ExitProgramNodeService>(context, properties);
    registerProgramNodeService<WeldParametersProgramNodeService>(context, properties);
    registerProgramNodeService<WeldStartProgramNodeService>(context, properties);
    registerProgramNodeService<LinearProgramNodeService>(context, properties);
    registerProgramNodeService<CircularProgramNodeService>(context, properties);
    registerProgramNodeService<BindProgramNodeService>(context, properties);
    registerProgramNodeService<InitialProgramNodeService>(context, properties);
    registerProgramNodeService<SpotProgramNodeService>(context, properties);
    registerProgramNodeService<TransitionProgramNodeService>(context, properties);
    registerProgramNodeService<SpotWeldProjectProgramNodeService>(context, properties);
    registerProgramNodeService<MultiWeldProgramNodeService>(context, properties);
    registerProgramNodeService<IntersectionLineProgramNodeService>(context, properties);
}

// The framework withdraws the registrations itself when the bundle stops.
void Activator::Stop(cppmicroservices::BundleContext)
{ }
