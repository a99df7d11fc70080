#pragma once

#include <initializer_list>
#include <vector>

// The lists a taught point stores, its pose, joint angles and tool offset,
// are six finite numbers each: what a move, the controller's kinematics and
// the tool offset take. A stored file can hold any list, and a list of another
// length or with an infinite or not-a-number value would break the run only
// when the robot gets there, or, where the script writes the list without
// moving to it or leaves it out, would pass unseen. Such a node reads as
// undefined instead, so the run refuses it by name before anything moves.
class TaughtPointLists
{
public:
    TaughtPointLists() = delete;

    // Six finite numbers.
    static bool usable(const std::vector<double>& values);
    // Every list usable.
    static bool allUsable(std::initializer_list<std::vector<double>> lists);
};
