/*
 * Declares a node that keeps three waypoints, the motion values and the pipe geometry in the data
 * model and turns them into script. The screen writes straight to the model through dataModel(),
 * and generateScript reads the same keys back through the attributes. whyNotDefined checks the
 * three pose lists, since generateScript would otherwise cut or pad a list of the wrong length to
 * six values.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>

#include "program_common/node_contribution.h"

class IntersectionLineProgramNodeView;

// The seam where two pipes meet: three taught points on it and the pipes'
// geometry. The controller computes and runs the path itself from one
// moveIntersection line.
class IntersectionLineProgramNodeContribution : public NodeContribution
{
public:
    IntersectionLineProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<IntersectionLineProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~IntersectionLineProgramNodeContribution() override;

    std::string getTitle() override;
    std::string whyNotDefined() override;
    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;

    // The screen writes through this, without undo steps.
    std::shared_ptr<tesk::velk_scope::DataModel> dataModel() const { return m_model; }

private:
    std::shared_ptr<IntersectionLineProgramNodeView> m_view;
    // Must stay declared before the attributes: members are initialised in declaration order, and
    // each attribute is built with this model.
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;

public:
    Attribute<Pose> waypoint1Pose;
    // Joints and tool offsets are kept for the screen only; the script line uses just the poses.
    Attribute<Pose> waypoint1Joints;
    Attribute<Pose> waypoint1TcpOffset;
    Attribute<Pose> waypoint2Pose;
    Attribute<Pose> waypoint2Joints;
    Attribute<Pose> waypoint2TcpOffset;
    Attribute<Pose> waypoint3Pose;
    Attribute<Pose> waypoint3Joints;
    Attribute<Pose> waypoint3TcpOffset;
    Attribute<double> acceleration;
    Attribute<double> speed;
    Attribute<double> mainPipeRadius;
    Attribute<double> subPipeRadius;
    Attribute<double> normalDistance;
    Attribute<double> nnormalAlpha;
};
