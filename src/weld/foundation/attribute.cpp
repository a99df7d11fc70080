/*
 * Turns the defaults of settings into short readable text and logs the warning about a stored
 * value of another kind. The list overloads share one template and hand it a formatter for their
 * elements.
 */
#include "foundation/attribute.h"

#include <QDebug>
#include <QString>
#include <algorithm>

namespace tesk::velk_scope {

void warnStoredKindDiffers(const std::string& key, const char* kind)
{
    // noquote keeps QDebug from adding its own double quotes and escapes around the key.
    qWarning().noquote() << "{weld} stored key" << QStringLiteral("'%1'").arg(QString::fromStdString(key))
                         << "does not hold a" << kind << "as it should: its default is used";
}

namespace attribute_kind {

namespace {

std::string number(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 reads "0.1", and 2.0 reads "2".
    return QString::number(value, 'g', 15).toStdString();
}

template <typename E, typename Describe>
std::string list(const std::vector<E>& values, Describe describe)
{
    if (values.empty())
        return "an empty list";
    // Only exactly six elements are shortened; five zeros still read "[0, 0, 0, 0, 0]".
    if (values.size() == 6 && std::all_of(values.begin(), values.end(), [](const E& v) { return v == E(); }))
        return "six zeros";
    std::string text;
    // Empty text marks the first element, which gets the bracket: 1 and 2.5 become "[1, 2.5".
    for (const E& value : values)
        text += (text.empty() ? "[" : ", ") + describe(value);
    return text + "]";
}

} // namespace

std::string describedDefault(bool value)
{
    return value ? "true" : "false";
}
std::string describedDefault(int value)
{
    return std::to_string(value);
}
std::string describedDefault(double value)
{
    return number(value);
}
std::string describedDefault(const std::string& value)
{
    return "\"" + value + "\"";
}
std::string describedDefault(const std::vector<double>& value)
{
    // An overloaded name could not be deduced as the template's formatter, hence number here and
    // lambdas below.
    return list(value, number);
}
std::string describedDefault(const std::vector<bool>& value)
{
    return list(value, [](bool on) { return describedDefault(on); });
}
std::string describedDefault(const std::vector<int>& value)
{
    return list(value, [](int whole) { return std::to_string(whole); });
}
std::string describedDefault(const std::vector<std::string>& value)
{
    return list(value, [](const std::string& text) { return describedDefault(text); });
}

} // namespace attribute_kind

} // namespace tesk::velk_scope
