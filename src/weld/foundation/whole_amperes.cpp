#include "foundation/whole_amperes.h"

#include <QString>
#include <cmath>

bool WholeAmperes::isWhole(double amperes)
{
    return std::isfinite(amperes) && std::trunc(amperes) == amperes;
}

std::string WholeAmperes::problem(const tesk::velk_scope::DataModel& model, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        if (!model.isSet(key))
            continue;
        if (std::string why = problem("key '" + key + "'", model.get(key, 0.0)); !why.empty())
            return why;
    }
    return std::string();
}

std::string WholeAmperes::problem(const std::string& what, double amperes)
{
    if (isWhole(amperes))
        return std::string();
    return what + " " + refusal(amperes);
}

std::string WholeAmperes::refusal(double amperes, const std::string& quantity)
{
    return "holds the " + quantity + " " + QString::number(amperes, 'g', 15).toStdString()
        + " A: currents are set in whole amperes";
}
