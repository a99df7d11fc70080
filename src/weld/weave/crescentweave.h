#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/weave_param.h"
#include "weave/welding_plane_map.h"
#include "weave/weldmath.h"

namespace tesk {
namespace velk_sdk {
class RobotProxy;
}
} // namespace tesk

// Weave path of a straight seam segment, in two layouts chosen by the depth:
// crescent (depth not 0), arcs that cross the seam and bulge forward, and
// flat (depth 0), pairs of dwell points on alternating sides. The points are
// laid out in the welding plane and mapped into the base frame with the
// controller's pose maths.
class CrescentWeave : public WeldMath
{
public:
    std::string getWeldMathName() override;
    weld_common_datatype::welder_move::WeaveType getWeaveType() override;

    // Why no weave path fits a seam, the first found of: a step that is not
    // a positive finite number, a zero or non-finite amplitude, no welding
    // plane (start and end at one position, or a seam along the start's tool
    // axis), a seam too short for the crescent layout (fewer than
    // kFewestCrescentSteps whole steps). A seam of more steps than an int
    // counts fits, and gets no path all the same.
    enum class Misfit { None, NoStep, NoAmplitude, NoSeam, SeamAlongTheTorch, TooShort };
    struct Fit
    {
        Misfit misfit = Misfit::None;
        double length = 0; // m, start to end
        double shortest = 0; // m, the shortest seam the layout fits (TooShort)
    };
    static constexpr int kFewestCrescentSteps = 4;
    Fit fitOf(const std::vector<double>& start, const std::vector<double>& end,
        const weld_common_datatype::welder_move::CrescentWeaveParam& param) const;

    // The weave poses from start to end; empty when no weave path exists
    // (fitOf says why, but for a count of steps beyond an int and layout
    // points that are no finite numbers).
    // Every pose keeps the orientation of start. Errors of the controller's
    // pose maths reach the caller as tesk::common_interface::VelkException.
    std::vector<std::vector<double>> getWeavePathPointPoseByHoldDistance(const std::vector<double>& start,
        const std::vector<double>& end, const weld_common_datatype::welder_move::CrescentWeaveParam& param,
        std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy);
    // The same path in one block: a program of many woven seams writes
    // hundreds of thousands of poses, each would be a list of its own.
    std::vector<WeldingPlaneMap::Pose> weavePoses(const std::vector<double>& start, const std::vector<double>& end,
        const weld_common_datatype::welder_move::CrescentWeaveParam& param,
        std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy);

    // Whole steps between start and end; 0 when the step is not a positive
    // finite number or the count does not fit an int.
    int getNumberOfPeriods(const std::vector<double>& start, const std::vector<double>& end,
        const weld_common_datatype::welder_move::CrescentWeaveParam& param);

    // Speed in mm/s along a zigzag that advances speed / (4 * frequency) per
    // quarter period while moving amplitude (mm) sideways.
    double weldingSpeedToSwingWeldingSpeed(unsigned short speed, double frequency, unsigned char amplitude);

    // Sawtooth weaving along an arc through three taught poses: points on
    // the two sides of the arc, alternating, spaced `step` along the arc and
    // leaning `tilt` along the arc's normal; each takes the orientation the
    // controller interpolates between start and end at its place in the
    // list. Empty when the three points span no circle or the step is not a
    // positive finite number. This form takes one amplitude per side.
    std::vector<std::vector<double>> obtainArcSawtoothSwingWeldinamplitudgPoints(const std::vector<double>& start,
        const std::vector<double>& via, const std::vector<double>& end, double step, double tilt, double innerAmplitude,
        double outerAmplitude, std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy);
    // The same with one amplitude for both sides.
    std::vector<std::vector<double>> obtainArcSawtoothSwingWeldingPoints(const std::vector<double>& start,
        const std::vector<double>& via, const std::vector<double>& end, double step, double tilt, double amplitude,
        std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy);

    // Arc geometry the sawtooth weave is built from.
    struct Point
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        bool operator==(const Point& other) const { return x == other.x && y == other.y && z == other.z; }
    };
    struct Circle
    {
        Point center;
        double radius = 0.0;
    };

    Point convertToStruct(const std::array<double, 3>& values) const;
    std::vector<std::vector<double>> transposeMatrix(const std::vector<std::vector<double>>& m) const;
    // Product of two matrices given as rows; empty when their sizes do not fit.
    std::vector<std::vector<double>> matrixMultiply(
        const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) const;
    double distance(Point a, Point b) const;
    double dotProduct(Point a, Point b) const;
    Point crossProduct(Point a, Point b) const;
    // a - b
    Point calculateVec(const Point& a, const Point& b) const;
    double calculateLength(const std::array<double, 3>& v) const;
    // (p1 - p3) x (p2 - p3)
    std::array<double, 3> calculateNormalVector(const Point& p1, const Point& p2, const Point& p3) const;
    double degToRad(double degrees) const;
    // Unchanged when the length is 0; with round each component is rounded
    // to the nearest integer afterwards.
    Point normalize(Point p, bool round) const;
    // tan(angle in degrees) * a / |n|
    double calculateX(double a, double angle, const std::array<double, 3>& n) const;
    // The circle through three points in space; not-a-number values when
    // they lie on one line.
    Circle CircleCenter2(const Point& p1, const Point& p2, const Point& p3) const;
    // The angle at the centre between p1 and p2, 0 to pi.
    double calculateAngleRadians(const Point& p1, const Point& p2, const Point& center) const;
    // That angle, taken as 2 pi - angle when u x v points along -z.
    double calculateAngleAndAdjust(
        const Point& p1, const Point& p2, const Point& center, const Point& u, const Point& v) const;
    // The circle's frame: x from the centre towards p1, z along
    // (p2 - p1) x (p3 - p2), y = z x x, origin the centre.
    std::vector<std::vector<double>> transformationMatrix(Point p1, Point p2, Point p3, Circle circle) const;
    // p mapped by the 4 x 4 frame m.
    void rotatePoint(const std::vector<std::vector<double>>& m, const Point& p, Point& out) const;
    // (r cos t, r sin t, 0) mapped by the frame, t from startAngle in
    // increments of step / divisions up to endAngle; empty when that
    // increment is not a positive finite number.
    std::vector<Point> calculateCircleVecPoints(double radius, double startAngle, double step, double endAngle,
        int divisions, const std::vector<std::vector<double>>& frame) const;
    // Points of the circle at angleStep intervals up to sweep (the outer
    // side starting half a step later), each moved by amplitude along the
    // unit vector of +-tilt * normal + amplitude * r, where r points to the
    // centre on the inner side (side true) and away from it otherwise.
    std::vector<Point> calculateIntersectionPoints(Point center, double radius, double angleStep, double sweep,
        const std::vector<std::vector<double>>& frame, const Point& normal, double tilt, double amplitude,
        bool side) const;
    // a[0], b[0], a[1], b[1], ... up to the shorter length.
    std::vector<Point> mergeVectors(const std::vector<Point>& a, const std::vector<Point>& b) const;
    // Poses of arc points with the orientation interpolated between the two
    // poses by the angle each point has swept from startPoint, over sweep.
    std::vector<std::vector<double>> processPoints(const std::vector<Point>& points, const Point& startPoint,
        const Point& center, const Point& endPoint, double sweep, const std::vector<double>& startPose,
        const std::vector<double>& endPose, std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy) const;

private:
    // (x, y) in the welding plane.
    using PlanePoint = std::array<double, 2>;

    static std::optional<int> periodCount(
        const std::vector<double>& start, const std::vector<double>& end, double step);
    static std::vector<PlanePoint> crescentLayout(
        int periods, const weld_common_datatype::welder_move::CrescentWeaveParam& param);
    static std::vector<PlanePoint> flatLayout(
        int periods, const weld_common_datatype::welder_move::CrescentWeaveParam& param);
};
