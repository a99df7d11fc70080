// A node made by its kind must be filed under the same name as the service
// the bundle registers and stored programs hold: a kind naming another
// service would make the host refuse the node or make a node of another type.

#include <set>
#include <string>

#include <gtest/gtest.h>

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

namespace {

TEST(NodeKind, EachKindIsNamedAsItsServiceIsRegistered)
{
    struct Case
    {
        NodeKind kind;
        std::string service;
    };
    const Case cases[]{
        {NodeKind::WeldProgram, serviceTypeName<WeldProgramNodeService>()},
        {NodeKind::WeldPatterns, serviceTypeName<WeldPatternsProgramNodeService>()},
        {NodeKind::MultiWeld, serviceTypeName<MultiWeldProgramNodeService>()},
        {NodeKind::WeldStart, serviceTypeName<WeldStartProgramNodeService>()},
        {NodeKind::WeldParameters, serviceTypeName<WeldParametersProgramNodeService>()},
        {NodeKind::Linear, serviceTypeName<LinearProgramNodeService>()},
        {NodeKind::Circular, serviceTypeName<CircularProgramNodeService>()},
        {NodeKind::Bind, serviceTypeName<BindProgramNodeService>()},
        {NodeKind::IntersectionLine, serviceTypeName<IntersectionLineProgramNodeService>()},
        {NodeKind::SpotWeldProject, serviceTypeName<SpotWeldProjectProgramNodeService>()},
        {NodeKind::Spot, serviceTypeName<SpotProgramNodeService>()},
        {NodeKind::Transition, serviceTypeName<TransitionProgramNodeService>()},
        {NodeKind::Approach, serviceTypeName<ApproachProgramNodeService>()},
        {NodeKind::Exit, serviceTypeName<ExitProgramNodeService>()},
        {NodeKind::Initial, serviceTypeName<InitialProgramNodeService>()},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        EXPECT_EQ(serviceTypeNameOf(c.kind), c.service);
        names.insert(serviceTypeNameOf(c.kind));
    }
    // Every kind is in the table, each under a name of its own.
    EXPECT_EQ(names.size(), std::size(cases));
}

} // namespace
