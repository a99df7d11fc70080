/*
 * Turns six joint angles into a tool pose and back. One transform per joint is multiplied up from
 * the base to the flange and then by the tool offset. The forward direction reads a pose off the
 * end of that chain; the inverse rebuilds the chain at each iteration, measures position and
 * rotation error against the target and steps the joints until the error vanishes. Joints and
 * poses are indexed directly, so each must hold six values. In every matrix the translation sits
 * at indices 3, 7 and 11.
 */
#include "arm_kinematics.h"

#include <cmath>

#include "linear_solve.h"

namespace controller_sim {

namespace {

constexpr double kPi = 3.141592653589793;

// Standard Denavit-Hartenberg parameters, joint by joint.
constexpr std::array<double, 6> kA = {0.0, -0.425, -0.3922, 0.0, 0.0, 0.0};
constexpr std::array<double, 6> kD = {0.1625, 0.0, 0.0, 0.1333, 0.0997, 0.0996};
constexpr std::array<double, 6> kAlpha = {kPi / 2, 0.0, 0.0, kPi / 2, -kPi / 2, 0.0};

using Matrix4 = std::array<double, 16>; // row by row

Matrix4 identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 multiply(const Matrix4& a, const Matrix4& b)
{
    // Must start at zero, since the loops below add into it.
    Matrix4 m{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                m[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return m;
}

// Turn by theta about z, shift by kD along z, shift by kA along the new x, then twist by kAlpha
// about it. At theta 0, index 1 moves the frame by -0.425 along x.
Matrix4 linkTransform(int i, double theta)
{
    const double ct = std::cos(theta), st = std::sin(theta);
    const double ca = std::cos(kAlpha[i]), sa = std::sin(kAlpha[i]);
    return {ct, -st * ca, st * sa, kA[i] * ct, st, ct * ca, -ct * sa, kA[i] * st, 0, sa, ca, kD[i], 0, 0, 0, 1};
}

Matrix4 matrixOf(const std::vector<double>& pose)
{
    const double cx = std::cos(pose[3]), sx = std::sin(pose[3]);
    const double cy = std::cos(pose[4]), sy = std::sin(pose[4]);
    const double cz = std::cos(pose[5]), sz = std::sin(pose[5]);
    return {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx, pose[0], sz * cy, sz * sy * sx + cz * cx,
        sz * sy * cx - cz * sx, pose[1], -sy, cy * sx, cy * cx, pose[2], 0, 0, 0, 1};
}

// Inverse of matrixOf. The square root makes cosPitch non-negative, so pitch comes back within a
// quarter turn of zero; a pose given with a larger pitch returns as other angles for the same
// rotation.
std::vector<double> poseOf(const Matrix4& m)
{
    const double cosPitch = std::sqrt(m[0] * m[0] + m[4] * m[4]);
    const double pitch = std::atan2(-m[8], cosPitch);
    double roll, yaw;
    // At a pitch of a quarter turn m[0], m[4], m[9] and m[10] vanish and only a combination of
    // roll and yaw is defined. With yaw fixed at 0, m[5] is cos(roll) and m[6] is -sin(roll).
    if (cosPitch < 1e-12) {
        roll = std::atan2(-m[6], m[5]);
        yaw = 0.0;
    } else {
        roll = std::atan2(m[9], m[10]);
        yaw = std::atan2(m[4], m[0]);
    }
    return {m[3], m[7], m[11], roll, pitch, yaw};
}

// The rotation vector of the rotation part of m (axis times angle).
std::array<double, 3> rotationVector(const Matrix4& m)
{
    const double trace = m[0] + m[5] + m[10];
    // Rounding can push the cosine slightly past 1 or -1, where acos would give NaN.
    const double angle = std::acos(std::max(-1.0, std::min(1.0, (trace - 1.0) / 2.0)));
    const std::array<double, 3> skew = {m[9] - m[6], m[2] - m[8], m[4] - m[1]};
    // skew is the axis times 2 sin(angle). Near zero the general factor becomes 0/0, so its limit
    // of 1/2 is used.
    if (angle < 1e-9)
        return {skew[0] / 2, skew[1] / 2, skew[2] / 2};
    if (kPi - angle < 1e-6) {
        // Half a turn: the axis comes from the symmetric part.
        std::array<double, 3> axis = {std::sqrt(std::max(0.0, (m[0] + 1) / 2)),
            std::sqrt(std::max(0.0, (m[5] + 1) / 2)), std::sqrt(std::max(0.0, (m[10] + 1) / 2))};
        // The diagonal gives only magnitudes. The first component that is not near zero is taken
        // as positive and the off-diagonal sums give the others their signs relative to it; the
        // opposite axis describes the same half turn.
        if (axis[0] > 1e-6) {
            axis[1] = std::copysign(axis[1], m[1] + m[4]);
            axis[2] = std::copysign(axis[2], m[2] + m[8]);
        } else if (axis[1] > 1e-6) {
            axis[2] = std::copysign(axis[2], m[6] + m[9]);
        }
        return {axis[0] * angle, axis[1] * angle, axis[2] * angle};
    }
    const double k = angle / (2.0 * std::sin(angle));
    return {skew[0] * k, skew[1] * k, skew[2] * k};
}

struct Chain
{
    // frames[i] is the frame before joint i + 1 turns, so its z axis is that joint's axis. The
    // Jacobian in inverse() relies on this.
    std::array<Matrix4, 7> frames; // base, after joint 1 ... after joint 6
    Matrix4 tcp;
};

Chain chainOf(const std::vector<double>& joints, const Matrix4& offset)
{
    Chain c;
    c.frames[0] = identity();
    for (int i = 0; i < 6; ++i)
        c.frames[i + 1] = multiply(c.frames[i], linkTransform(i, joints[static_cast<size_t>(i)]));
    c.tcp = multiply(c.frames[6], offset);
    return c;
}

double wrapNear(double angle, double reference)
{
    // remainder gives a difference within half a turn either way: angle 7 near reference 0.5
    // differs by 6.5, which becomes about 0.217, so the result is about 0.717.
    return reference + std::remainder(angle - reference, 2 * kPi);
}

} // namespace

ArmKinematics::Pose ArmKinematics::forward(const Joints& joints, const Pose& tcpOffset) const
{
    return poseOf(chainOf(joints, matrixOf(tcpOffset)).tcp);
}

std::array<double, 9> ArmKinematics::flangeRotation(const Joints& joints) const
{
    const Matrix4 m = chainOf(joints, identity()).frames[6];
    return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
}

std::optional<ArmKinematics::Joints> ArmKinematics::inverse(
    const Joints& reference, const Pose& pose, const Pose& tcpOffset) const
{
    const Matrix4 target = matrixOf(pose);
    const Matrix4 offset = matrixOf(tcpOffset);
    // Damped least squares from the reference, then from a few other
    // postures when the reference lies on the far side of a singularity.
    std::vector<Joints> seeds = {reference};
    // Four further starts; the shoulder sign also picks the side to which the fifth joint bends.
    for (double shoulder : {-1.0, 1.0})
        for (double elbow : {-1.5, 1.5})
            seeds.push_back(
                {reference[0], reference[1] + shoulder * 0.5, elbow, reference[3], kPi / 2 * shoulder, reference[5]});
    // q is a copy, so each start begins afresh, and the reference goes first.
    for (Joints q : seeds) {
        for (int iteration = 0; iteration < 300; ++iteration) {
            const Chain c = chainOf(q, offset);
            const Matrix4& t = c.tcp;
            // Orientation error: the rotation from the current to the target
            // orientation, in the base frame (target * current^T).
            Matrix4 currentT = identity();
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    currentT[i * 4 + j] = t[j * 4 + i];
            const std::array<double, 3> w = rotationVector(multiply(target, currentT));
            const std::vector<double> e = {target[3] - t[3], target[7] - t[7], target[11] - t[11], w[0], w[1], w[2]};
            double norm = 0.0;
            for (double v : e)
                norm += v * v;
            // norm is a squared length mixing metres and radians, so this asks for a combined
            // error below 1e-12.
            if (norm < 1e-24) {
                for (size_t i = 0; i < 6; ++i)
                    q[i] = wrapNear(q[i], reference[i]);
                return q;
            }
            // Geometric Jacobian, 6 x 6, row by row.
            std::vector<double> jac(36);
            for (int i = 0; i < 6; ++i) {
                const Matrix4& f = c.frames[static_cast<size_t>(i)];
                // Turning joint i + 1 moves the tool along z x r, with r from the joint's origin
                // to the tool, and rotates it about z.
                const double z[3] = {f[2], f[6], f[10]};
                const double r[3] = {t[3] - f[3], t[7] - f[7], t[11] - f[11]};
                jac[0 * 6 + i] = z[1] * r[2] - z[2] * r[1];
                jac[1 * 6 + i] = z[2] * r[0] - z[0] * r[2];
                jac[2 * 6 + i] = z[0] * r[1] - z[1] * r[0];
                jac[3 * 6 + i] = z[0];
                jac[4 * 6 + i] = z[1];
                jac[5 * 6 + i] = z[2];
            }
            // Damping keeps the system solvable near singularities but slows convergence, so it
            // drops once the error is below 1e-3 (norm is its square).
            const double damping = norm > 1e-6 ? 1e-3 : 1e-8;
            std::vector<double> jjt(36, 0.0);
            for (int r = 0; r < 6; ++r)
                for (int s = 0; s < 6; ++s) {
                    for (int k = 0; k < 6; ++k)
                        jjt[r * 6 + s] += jac[r * 6 + k] * jac[s * 6 + k];
                    if (r == s)
                        jjt[r * 6 + s] += damping * damping;
                }
            // The step is J^T y, where (J J^T + damping^2 I) y = e. Without a solution this start
            // is given up and the next one tried.
            const auto y = solveLinear(jjt, e);
            if (!y)
                break;
            std::vector<double> step(6, 0.0);
            double stepNorm = 0.0;
            for (int k = 0; k < 6; ++k) {
                for (int r = 0; r < 6; ++r)
                    step[k] += jac[r * 6 + k] * (*y)[r];
                stepNorm += step[k] * step[k];
            }
            // Caps the joint step at length 0.5 while keeping its direction: a step of length 2
            // has stepNorm 4 and is scaled by 0.25.
            const double limit = stepNorm > 0.25 ? 0.5 / std::sqrt(stepNorm) : 1.0;
            for (int k = 0; k < 6; ++k)
                q[k] += step[k] * limit;
        }
    }
    return std::nullopt;
}

} // namespace controller_sim
