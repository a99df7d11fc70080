#include "foundation/entry_number.h"

#include <QString>

std::optional<double> EntryNumber::real(const std::string& text)
{
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<long long> EntryNumber::whole(const std::string& text)
{
    bool ok = false;
    const long long value = QString::fromStdString(text).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}
