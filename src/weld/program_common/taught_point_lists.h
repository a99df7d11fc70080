#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/attribute.h"

// The lists of a taught point that its script reads, its pose and (where
// the script writes them) its joint angles, are six finite numbers each:
// what a move and the controller's kinematics take. A stored file can hold
// any list, and a list of another length or with an infinite or
// not-a-number value would break the run only when the robot gets there,
// or, where the script writes the list without moving to it, would pass
// unseen. Such a node reads as undefined instead, so the run refuses it by
// name before anything moves. A list no script line reads (the tool offset
// at teaching time) refuses nothing: the seam welds alike whatever it holds.
class TaughtPointLists
{
public:
    using StoredList = tesk::velk_scope::Attribute<std::vector<double>>;

    TaughtPointLists() = delete;

    // Six finite numbers.
    static bool usable(const std::vector<double>& values);
    // Every list usable.
    static bool allUsable(std::initializer_list<std::vector<double>> lists);
    // What is wrong with the first stored list that is not usable, naming
    // its key ("key 'endPose' holds 3 numbers, not the six of a taught
    // point"); empty when every one is usable.
    static std::string problem(std::initializer_list<const StoredList*> lists);
    // The same for the values of one list kept under `key`.
    static std::string problem(const std::string& key, const std::vector<double>& values);
    // Why a taught point cannot be run: not taught yet ("its point is not
    // taught", `point` naming which), else what is wrong with its lists. (A
    // list a point marked taught does not hold refuses the program with the
    // stored values: KeyRule::heldWhileTaught.)
    static std::string problem(
        bool taught, std::initializer_list<const StoredList*> lists, const std::string& point = "its point");
};
