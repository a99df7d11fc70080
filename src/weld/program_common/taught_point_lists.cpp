#include "program_common/taught_point_lists.h"

#include <algorithm>
#include <cmath>

bool TaughtPointLists::usable(const std::vector<double>& values)
{
    return values.size() == 6 && std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool TaughtPointLists::allUsable(std::initializer_list<std::vector<double>> lists)
{
    return std::all_of(lists.begin(), lists.end(), [](const std::vector<double>& list) { return usable(list); });
}
