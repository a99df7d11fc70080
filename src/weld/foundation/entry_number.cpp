/*
 * Reads typed text as one real or whole number, and words the refusal when it is none. Each
 * refusal runs its own reader first and gives an empty string when that succeeds, so the two
 * cannot disagree. Otherwise it looks for a cause worth naming, such as blank text, a decimal
 * comma or a fraction, before it falls back to the plain message.
 */
#include "foundation/entry_number.h"

#include <QCoreApplication>
#include <QString>
#include <cmath>

namespace {

// The number a user meant who wrote a comma before the decimals, as the
// locale may have taught them.
std::optional<double> withDecimalComma(const std::string& text)
{
    // Just one comma can stand for the decimal point: "2,5" becomes "2.5", while "1,2,3" has two
    // and stays no number.
    QString pointed = QString::fromStdString(text);
    if (pointed.count(QLatin1Char(',')) != 1)
        return std::nullopt;
    return EntryNumber::real(pointed.replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
}

std::string message(const char* source, const std::string& text)
{
    return QCoreApplication::translate("QObject", source).arg(QString::fromStdString(text)).toStdString();
}

std::string noNumber()
{
    return QCoreApplication::translate("QObject", "Error: The entry holds no number.").toStdString();
}

} // namespace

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

std::string EntryNumber::realRefusal(const std::string& text)
{
    if (real(text))
        return {};
    if (QString::fromStdString(text).trimmed().isEmpty())
        return noNumber();
    if (withDecimalComma(text))
        return message("Error: \"%1\" is not a number: write a point before the decimals.", text);
    return message("Error: \"%1\" is not a number.", text);
}

std::string EntryNumber::wholeRefusal(const std::string& text)
{
    if (whole(text))
        return {};
    if (QString::fromStdString(text).trimmed().isEmpty())
        return noNumber();
    std::optional<double> value = real(text);
    if (!value)
        value = withDecimalComma(text);
    // "2,5" reads as 2.5 once the comma is exchanged, and its whole part 2 differs, so the
    // fraction is named; "2.0" has none and gets the plain message. The finite test keeps out
    // "nan", which differs from itself.
    if (value && std::isfinite(*value) && std::trunc(*value) != *value)
        return message("Error: \"%1\" is not a whole number: the field takes no fraction.", text);
    return message("Error: \"%1\" is not a whole number.", text);
}
