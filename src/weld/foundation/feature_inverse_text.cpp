/*
 * Reads six comma-separated numbers from text, and builds the key rule that accepts such text. The
 * rule also takes "0" and an empty text, for which numbers gives no value, so no value does not by
 * itself mean a bad text.
 */
#include "foundation/feature_inverse_text.h"

#include <QString>
#include <QStringList>
#include <cmath>

std::optional<std::vector<double>> FeatureInverseText::numbers(const QString& text)
{
    // The split keeps empty pieces: "1,2,3,4,5," counts six and fails below, at the empty last
    // one.
    const QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() != 6)
        return std::nullopt;
    std::vector<double> values;
    for (const QString& piece : pieces) {
        bool ok = false;
        const double value = piece.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        values.push_back(value);
    }
    return values;
}

tesk::velk_scope::KeyRule FeatureInverseText::rule()
{
    return tesk::velk_scope::KeyRule::text(
        [](const std::string& text) {
            return text.empty() || text == "0" || numbers(QString::fromStdString(text)).has_value();
        },
        "\"0\", empty, or six numbers separated by commas");
}
