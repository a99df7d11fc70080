/*
 * Tests whether lists are six finite numbers and words the first fault found. The problem()
 * overloads build on each other: the taught flag is looked at first, then the lists in the order
 * given, and within a list its length before its content.
 */
#include "program_common/taught_point_lists.h"

#include <algorithm>
#include <cmath>

bool TaughtPointLists::usable(const std::vector<double>& values)
{
    return values.size() == 6 && std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool TaughtPointLists::allUsable(std::initializer_list<std::vector<double>> lists)
{
    // An empty set of lists counts as usable, just as problem() finds nothing wrong with one.
    return std::all_of(lists.begin(), lists.end(), [](const std::vector<double>& list) { return usable(list); });
}

std::string TaughtPointLists::problem(const std::string& key, const std::vector<double>& values)
{
    if (values.size() != 6)
        return "key '" + key + "' holds " + std::to_string(values.size())
            + (values.size() == 1 ? " number" : " numbers") + ", not the six of a taught point";
    // The length is known to be six here, so a failure can come from an infinite or not-a-number
    // value alone.
    if (!usable(values))
        return "key '" + key + "' holds a value that is not a finite number";
    return std::string();
}

std::string TaughtPointLists::problem(std::initializer_list<const StoredList*> lists)
{
    for (const StoredList* list : lists)
        if (std::string why = problem(list->key(), *list); !why.empty())
            return why;
    return std::string();
}

std::string TaughtPointLists::problem(
    bool taught, std::initializer_list<const StoredList*> lists, const std::string& point)
{
    if (!taught)
        return point + " is not taught";
    return problem(lists);
}
