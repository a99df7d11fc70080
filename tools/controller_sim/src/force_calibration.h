#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace controller_sim {

// The wrist force sensor: what it reads for a tool load in a posture, and the
// reverse, the load and the sensor's bias from readings in several postures.
// Readings are Fx, Fy, Fz (N), Mx, My, Mz (Nm) in the sensor frame, which
// is the flange frame; gravity points along -z of the base.
class ForceCalibration
{
public:
    static constexpr double kGravity = 9.81;

    struct Load
    {
        double mass = 0.0; // kg
        std::array<double, 3> com{}; // m, sensor frame
    };

    struct Result
    {
        double mass = 0.0;
        std::vector<double> com; // 3 values
        std::vector<double> offset; // 6 values: the sensor's bias
        std::vector<double> gravityDirection;
        double error = 0.0; // RMS force residual, N
    };

    // Reading of the sensor holding `load` with the flange rotation
    // `rotation` (row by row, base frame) and bias `bias`.
    static std::vector<double> reading(
        const Load& load, const std::array<double, 9>& rotation, const std::vector<double>& bias);

    // Load and bias from readings and the TCP poses they were taken in
    // (six values each, same count, at least three). Empty with a reason in
    // `why` when the postures do not tell them apart.
    static std::optional<Result> calibrate(const std::vector<std::vector<double>>& readings,
        const std::vector<std::vector<double>>& poses, std::string& why);
};

} // namespace controller_sim
