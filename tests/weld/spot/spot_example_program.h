#pragma once

// The spot-welding example program, built through the nodes' own commands:
// a weld program root (dry run off) with its safe point and a spot-weld
// project of three spot points and a transition point, all taught.

#include "positioning/initial/initial_program_node_contribution.h"
#include "spot/spot_test_host.h"

namespace spot_test {

inline void buildSpotExample(SpotHost& host)
{
    const auto root = host.addRoot();
    auto rootNode = SpotHost::of<WeldProgramNodeContribution>(root);
    rootNode->weldImitateRun = false;
    SpotHost::of<InitialProgramNodeContribution>(root->getChildren().at(0))
        ->setPose({0.3, -0.3, 0.5, 3.14159, 0, 0}, {0, -1.2, 1.6, -1.9, -1.57, 0}, std::vector<double>(6, 0.0));

    rootNode->buildSpotWeldProject();
    const auto project = root->getChildren().back();
    auto first = SpotHost::of<SpotProgramNodeContribution>(project->getChildren().at(0));
    first->setNodePose({0.45, -0.2, 0.2, 3.14159, 0, 0}, {0.1, -1.0, 1.5, -2.1, -1.57, 0}, std::vector<double>(6, 0.0));
    first->addSpotProgramNode();
    auto second = SpotHost::of<SpotProgramNodeContribution>(project->getChildren().at(1));
    second->setNodePose(
        {0.5, -0.2, 0.2, 3.14159, 0, 0}, {0.15, -1.0, 1.5, -2.1, -1.57, 0}, std::vector<double>(6, 0.0));
    // Over the clamp between the second and the third spot.
    second->addTransitionProgramNode();
    auto transition = SpotHost::of<TransitionProgramNodeContribution>(project->getChildren().at(2));
    transition->setNodePose(
        {0.55, -0.2, 0.3, 3.14159, 0, 0}, {0.2, -1.1, 1.4, -1.9, -1.57, 0}, std::vector<double>(6, 0.0));
    transition->setRadioButtonBlendType(tesk::velk_scope::WaypointNode::WAYPOINT_BLEND);
    transition->addSpotNode();
    auto third = SpotHost::of<SpotProgramNodeContribution>(project->getChildren().at(3));
    third->setNodePose({0.6, -0.2, 0.2, 3.14159, 0, 0}, {0.25, -1.0, 1.5, -2.1, -1.57, 0}, std::vector<double>(6, 0.0));
}

} // namespace spot_test
