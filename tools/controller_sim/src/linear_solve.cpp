/*
 * Solves small dense linear systems held row by row in flat vectors. The least-squares solver
 * reduces its system to a square one and hands that to the elimination solver, whose refusal it
 * passes on.
 */
#include "linear_solve.h"

#include <cmath>
#include <utility>

namespace controller_sim {

// Both arguments are taken by value because the elimination overwrites them.
std::optional<std::vector<double>> solveLinear(std::vector<double> a, std::vector<double> b)
{
    const size_t n = b.size();
    if (a.size() != n * n)
        return std::nullopt;
    double scale = 0.0;
    for (double v : a)
        scale = std::max(scale, std::abs(v));
    if (scale == 0.0)
        return std::nullopt;
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t row = col + 1; row < n; ++row) {
            if (std::abs(a[row * n + col]) > std::abs(a[pivot * n + col]))
                pivot = row;
        }
        // The limit is relative to the largest entry, so multiplying the whole matrix by a
        // constant does not change the verdict.
        if (std::abs(a[pivot * n + col]) < 1e-12 * scale)
            return std::nullopt;
        if (pivot != col) {
            for (size_t k = 0; k < n; ++k)
                std::swap(a[col * n + k], a[pivot * n + k]);
            std::swap(b[col], b[pivot]);
        }
        for (size_t row = col + 1; row < n; ++row) {
            const double f = a[row * n + col] / a[col * n + col];
            // Starts at col, as the entries to its left are already zero in both rows.
            for (size_t k = col; k < n; ++k)
                a[row * n + k] -= f * a[col * n + k];
            b[row] -= f * b[col];
        }
    }
    std::vector<double> x(n);
    // Back substitution from the last row up; testing before the decrement ends the unsigned loop
    // after row 0.
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t k = i + 1; k < n; ++k)
            s -= a[i * n + k] * x[k];
        x[i] = s / a[i * n + i];
    }
    return x;
}

std::optional<std::vector<double>> solveLeastSquares(
    const std::vector<double>& a, const std::vector<double>& b, int columns)
{
    const size_t n = static_cast<size_t>(columns);
    const size_t m = b.size();
    if (n == 0 || a.size() != m * n || m < n)
        return std::nullopt;
    // Sums A^T A and A^T b row by row, so 12 rows of 3 columns shrink to a 3 x 3 system.
    std::vector<double> ata(n * n, 0.0), atb(n, 0.0);
    for (size_t r = 0; r < m; ++r) {
        for (size_t i = 0; i < n; ++i) {
            atb[i] += a[r * n + i] * b[r];
            for (size_t j = 0; j < n; ++j)
                ata[i * n + j] += a[r * n + i] * a[r * n + j];
        }
    }
    return solveLinear(std::move(ata), std::move(atb));
}

} // namespace controller_sim
