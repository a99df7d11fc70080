// Beside the activator: like the registration, the names come from the
// services themselves, so a node type's own folder is included here only.

#include "foundation/node_kind.h"

#include "foundation/service_type_name.h"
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

// Each name is read from the service class by serviceTypeName, which takes the class's typeid name
// and drops a leading '*'. NodeKind::Linear, for example, gives "24LinearProgramNodeService".
// typeid needs the complete class, which is why the services' headers are included above. The
// string follows the class's own name, so renaming a service class, or moving it into a namespace,
// changes what this returns and it no longer matches the name that saved programs hold.
std::string serviceTypeNameOf(NodeKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a kind added to NodeKind but not here.
    switch (kind) {
    case NodeKind::WeldProgram:
        return serviceTypeName<WeldProgramNodeService>();
    case NodeKind::WeldPatterns:
        return serviceTypeName<WeldPatternsProgramNodeService>();
    case NodeKind::MultiWeld:
        return serviceTypeName<MultiWeldProgramNodeService>();
    case NodeKind::WeldStart:
        return serviceTypeName<WeldStartProgramNodeService>();
    case NodeKind::WeldParameters:
        return serviceTypeName<WeldParametersProgramNodeService>();
    case NodeKind::Linear:
        return serviceTypeName<LinearProgramNodeService>();
    case NodeKind::Circular:
        return serviceTypeName<CircularProgramNodeService>();
    case NodeKind::Bind:
        return serviceTypeName<BindProgramNodeService>();
    case NodeKind::IntersectionLine:
        return serviceTypeName<IntersectionLineProgramNodeService>();
    case NodeKind::SpotWeldProject:
        return serviceTypeName<SpotWeldProjectProgramNodeService>();
    case NodeKind::Spot:
        return serviceTypeName<SpotProgramNodeService>();
    case NodeKind::Transition:
        return serviceTypeName<TransitionProgramNodeService>();
    case NodeKind::Approach:
        return serviceTypeName<ApproachProgramNodeService>();
    case NodeKind::Exit:
        return serviceTypeName<ExitProgramNodeService>();
    case NodeKind::Initial:
        return serviceTypeName<InitialProgramNodeService>();
    }
    // Every enumerator has returned by now. Only a value that is none of them, such as one cast
    // from an integer, gets the empty name.
    return std::string();
}
