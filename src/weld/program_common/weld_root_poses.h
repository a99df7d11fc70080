#pragma once

#include <QString>
#include <vector>

// What a node below a weld program root asks of it: where a taught point
// runs under the feature and tool the root selects now, and the program-wide
// switches that decide whether an arc is struck and watched. Nodes reach the
// root through this so that no node type depends on the root's own class.
class WeldRootPoses
{
public:
    virtual ~WeldRootPoses() = default;

    // Script expression of a taught point relative to the chosen feature,
    // from the inverse-coordinate text stored with the point and the name of
    // its pose variable.
    virtual QString getRunningPose(const QString& inverseText, const QString& poseExpression) = 0;
    // The same, computed now. Empty when the controller maths fail (logged).
    virtual std::vector<double> getRunningPose(const QString& inverseText, const std::vector<double>& pose) = 0;
    // Joint angles for the running pose of a point, seeded with
    // `referenceJoints`; empty when the controller cannot give them (logged).
    virtual std::vector<double> getRunningJointPositions(
        const QString& inverseText, const std::vector<double>& pose, const std::vector<double>& referenceJoints)
        = 0;
    virtual std::vector<double> getRealTcpOffset() = 0;
    // Inverse of the chosen feature's pose as "a,b,c,d,e,f"; empty for the
    // base and tool features and when the controller cannot give it.
    virtual QString obtainTheInverseCoordinateSystem() = 0;
    // Whether the root places points relative to a user feature (not the
    // base or the tool): only then does a taught point need an inverse.
    virtual bool usesUserFeature() = 0;

    // Dry run: the program moves without striking an arc.
    virtual bool imitatesRun() const = 0;
    virtual bool detectsArc() const = 0;
    // Whether each arc strike notes the gas pre-flow it strikes with for
    // the resume hook (WelderFormScript::preFlowInForceName()): only where
    // a weld-parameters node may put another pre-flow than the
    // installation's in force.
    virtual bool strikesNotePreFlow() = 0;
};
