#pragma once

#include <optional>
#include <vector>

namespace controller_sim {

// Solves the n x n system a x = b (a row by row) by Gaussian elimination
// with partial pivoting; nothing when a is singular.
std::optional<std::vector<double>> solveLinear(std::vector<double> a, std::vector<double> b);

// Least-squares solution of the m x n system a x = b (m >= n) through the
// normal equations; nothing when the columns of a are dependent.
std::optional<std::vector<double>> solveLeastSquares(
    const std::vector<double>& a, const std::vector<double>& b, int columns);

} // namespace controller_sim
