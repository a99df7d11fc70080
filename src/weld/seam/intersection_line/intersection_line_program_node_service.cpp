/*
 * Ties the node and its screen into one program node type named "IntersectionLine" and stops users
 * inserting it by hand.
 */
#include "seam/intersection_line/intersection_line_program_node_service.h"

#include "program_common/program_node_service_base_impl.h"
#include "seam/intersection_line/intersection_line_program_node_contribution.h"
#include "seam/intersection_line/intersection_line_program_node_view.h"

// The template's members are instantiated here, where the base's implementation and both classes'
// headers are included.
template class ProgramNodeServiceBase<IntersectionLineProgramNodeContribution, IntersectionLineProgramNodeView>;

IntersectionLineProgramNodeService::IntersectionLineProgramNodeService()
    : ProgramNodeServiceBase<IntersectionLineProgramNodeContribution, IntersectionLineProgramNodeView>(
        "IntersectionLine", "IntersectionLine")
{ }

void IntersectionLineProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}
