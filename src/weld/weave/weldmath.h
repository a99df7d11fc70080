#pragma once

#include <string>
#include <vector>

#include "foundation/weld_common_datatype.h"

// Root of the weave calculators. Besides naming itself, every calculator
// carries the helpers that build the welding plane: the frame whose x axis
// runs along the seam, whose y axis is the sideways swing (square to the seam
// and the torch) and whose origin is the seam's start point.
//
// Poses are six values (x, y, z, rx, ry, rz), R = Rz(rz) * Ry(ry) * Rx(rx);
// 3 x 3 matrices are nine values row by row; 4 x 4 matrices are rows.
class WeldMath
{
public:
    virtual ~WeldMath();

    virtual std::string getWeldMathName() = 0;
    virtual weld_common_datatype::welder_move::WeaveType getWeaveType() = 0;

    std::vector<double> planeRotatesAroundX(const double& angle) const;
    std::vector<std::vector<double>> poseToMatrix(const std::vector<double>& pose) const;
    std::vector<double> calculationToolZAxisvector(const std::vector<double>& pose) const;
    // Product of two 3 x 3 matrices; six zeros when they are not both 3 x 3.
    std::vector<double> materixMultiply(const std::vector<double>& a, const std::vector<double>& b) const;
    // Angles come back with single-precision resolution in degrees.
    std::vector<double> matrixToPose(const std::vector<std::vector<double>>& m) const;
    // The 3 x 3 matrix whose columns are a, b and c.
    std::vector<double> mergeIntoMatrix(
        const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c) const;
    // end - start over the position, not normalised.
    std::vector<double> calculatetheXAxisOfTheWeldingPlane(
        const std::vector<double>& start, const std::vector<double>& end) const;
    std::vector<double> calculateCrossProduct(const std::vector<double>& a, const std::vector<double>& b) const;
    // A zero vector gives not-a-number components on purpose: that is how a
    // welding plane that cannot be built shows itself.
    std::vector<double> calculateNormalize(const std::vector<double>& v) const;
    // The welding plane as a pose, turned about the seam by angle. Holds
    // not-a-number values when start and end share a position or the seam
    // runs along the start pose's tool axis.
    std::vector<double> getWeldingPlane(
        const std::vector<double>& start, const std::vector<double>& end, const double& angle) const;
    double getWeaveDirectionSpeed(const double& speed, const double& angle) const;
    // The point `distance` short of the projection of point onto the line,
    // with the orientation of lineStart.
    std::vector<double> weldingReArcPoint(const std::vector<double>& point, const std::vector<double>& lineStart,
        const std::vector<double>& lineEnd, double distance) const;

protected:
    static bool isFinite(const std::vector<double>& values);
};
