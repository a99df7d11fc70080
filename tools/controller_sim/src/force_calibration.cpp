/*
 * Predicts what a force-torque sensor reads under a known load and, the other way round, recovers
 * mass, centre of mass and zero offset from readings in several orientations. Both directions rest
 * on gravity turned into the sensor frame. Calibration fits the forces first, because the torque
 * equations need the mass that fit yields.
 */
#include "force_calibration.h"

#include <cmath>

#include "linear_solve.h"

namespace controller_sim {

namespace {

// Uses only the three angles; the position in the pose has no effect on gravity.
std::array<double, 9> rotationOf(const std::vector<double>& pose)
{
    const double cx = std::cos(pose[3]), sx = std::sin(pose[3]);
    const double cy = std::cos(pose[4]), sy = std::sin(pose[4]);
    const double cz = std::cos(pose[5]), sz = std::sin(pose[5]);
    return {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx, sz * cy, sz * sy * sx + cz * cx,
        sz * sy * cx - cz * sx, -sy, cy * sx, cy * cx};
}

// Gravity of one kilogram in the sensor frame: R^T (0, 0, -g).
std::array<double, 3> unitGravityInSensor(const std::array<double, 9>& r)
{
    const double g = ForceCalibration::kGravity;
    return {-g * r[6], -g * r[7], -g * r[8]};
}

} // namespace

// Torque is com x force. With 2 kg at com (0, 0, 0.1) and a roll of a quarter turn, the force is
// (0, -2g, 0) and the torque 0.2g about x. An empty bias adds nothing, a short one only to its
// leading values.
std::vector<double> ForceCalibration::reading(
    const Load& load, const std::array<double, 9>& rotation, const std::vector<double>& bias)
{
    const std::array<double, 3> g = unitGravityInSensor(rotation);
    const double f[3] = {load.mass * g[0], load.mass * g[1], load.mass * g[2]};
    const auto& c = load.com;
    std::vector<double> out
        = {f[0], f[1], f[2], c[1] * f[2] - c[2] * f[1], c[2] * f[0] - c[0] * f[2], c[0] * f[1] - c[1] * f[0]};
    for (size_t i = 0; i < 6 && i < bias.size(); ++i)
        out[i] += bias[i];
    return out;
}

std::optional<ForceCalibration::Result> ForceCalibration::calibrate(
    const std::vector<std::vector<double>>& readings, const std::vector<std::vector<double>>& poses, std::string& why)
{
    // Subtracting two postures' torques cancels the offset but leaves com unknown along the change
    // in force, so a third posture is needed.
    if (readings.size() < 3 || readings.size() != poses.size()) {
        why = "three readings and three poses are needed";
        return std::nullopt;
    }
    for (size_t i = 0; i < readings.size(); ++i) {
        if (readings[i].size() != 6 || poses[i].size() != 6) {
            why = "posture " + std::to_string(i + 1) + " needs six reading values and a six-value pose";
            return std::nullopt;
        }
    }
    const size_t n = readings.size();
    std::vector<std::array<double, 3>> gravity(n);
    for (size_t i = 0; i < n; ++i)
        gravity[i] = unitGravityInSensor(rotationOf(poses[i]));

    // Forces: F_i = m * g_i + F0; unknowns (m, F0x, F0y, F0z).
    std::vector<double> a, b;
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            // One row per axis: gravity multiplies the mass, and a single 1 picks that axis's
            // offset. For y the row is (g_y, 0, 1, 0).
            a.insert(a.end(), {gravity[i][k], k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0});
            b.push_back(readings[i][k]);
        }
    }
    // Turning about the vertical leaves gravity in the sensor frame unchanged, so such postures
    // cannot tell weight from offset.
    const auto forces = solveLeastSquares(a, b, 4);
    if (!forces) {
        why = "the postures must differ in orientation";
        return std::nullopt;
    }
    const double mass = (*forces)[0];

    // Torques: M_i = c x f_i + M0 = -[f_i]x c + M0; unknowns (c, M0).
    a.clear();
    b.clear();
    double residual = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double f[3] = {mass * gravity[i][0], mass * gravity[i][1], mass * gravity[i][2]};
        for (int k = 0; k < 3; ++k) {
            // What the fitted mass and offset leave unexplained of this force component.
            const double r = readings[i][k] - f[k] - (*forces)[1 + k];
            residual += r * r;
        }
        // rows of -[f]x: (0, f2, -f1), (-f2, 0, f0), (f1, -f0, 0)
        a.insert(a.end(), {0.0, f[2], -f[1], 1, 0, 0});
        a.insert(a.end(), {-f[2], 0.0, f[0], 0, 1, 0});
        a.insert(a.end(), {f[1], -f[0], 0.0, 0, 0, 1});
        b.insert(b.end(), {readings[i][3], readings[i][4], readings[i][5]});
    }
    const auto torques = solveLeastSquares(a, b, 6);
    if (!torques) {
        why = "the postures must differ in orientation about two axes, with a load on the sensor";
        return std::nullopt;
    }
    Result result;
    result.mass = mass;
    result.com = {(*torques)[0], (*torques)[1], (*torques)[2]};
    // Forces before torques, the order of a reading, so this can serve as the bias of reading().
    result.offset = {(*forces)[1], (*forces)[2], (*forces)[3], (*torques)[3], (*torques)[4], (*torques)[5]};
    result.gravityDirection = {0.0, 0.0, -1.0};
    // Root mean square over the 3n force components; the torque fit does not enter it.
    result.error = std::sqrt(residual / static_cast<double>(3 * n));
    return result;
}

} // namespace controller_sim
