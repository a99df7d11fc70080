#include "foundation/name_increase.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

#include <velk_scope/script_identifier.h>

namespace tesk::velk_scope {

namespace {

// Reads a leading decimal number the way std::stoi does (blanks skipped, an
// optional sign, the digits up to the first other character), but answers
// false instead of throwing when there is none or it is beyond int.
bool readLeadingInt(const std::string& text, int& value)
{
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t firstDigit = pos;
    long long magnitude = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return false;
        ++pos;
    }
    if (pos == firstDigit)
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX || signedValue < INT_MIN)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

} // namespace

int NameIncrease::getNodeNumberName(std::shared_ptr<ProgramNode> node)
{
    if (!node)
        return -1;
    const auto contribution = node->getProgramNodeContribution();
    if (!contribution)
        return -1;
    return titleNumber(contribution->getTitle());
}

int NameIncrease::titleNumber(const std::string& title)
{
    const std::size_t underscore = title.rfind('_');
    const std::string numberText = underscore == std::string::npos ? title : title.substr(underscore + 1);
    int number = -1;
    return readLeadingInt(numberText, number) ? number : -1;
}

short NameIncrease::getNewGussnumberName(QList<short> numbersInUse)
{
    if (numbersInUse.isEmpty())
        return 0;
    std::sort(numbersInUse.begin(), numbersInUse.end());
    bool exactlyOneToN = true;
    for (int k = 1; k <= numbersInUse.size(); ++k) {
        if (numbersInUse.at(k - 1) != k) {
            exactlyOneToN = false;
            break;
        }
    }
    if (exactlyOneToN)
        return getLostMinNumber(numbersInUse);
    if (numbersInUse.last() < SHRT_MAX)
        return static_cast<short>(numbersInUse.last() + 1);
    // Past the largest number a name can carry: the lowest one free, never a
    // wrapped negative one (a minus sign breaks the script variable).
    for (int number = 0; number < SHRT_MAX; ++number) {
        if (!numbersInUse.contains(static_cast<short>(number)))
            return static_cast<short>(number);
    }
    return SHRT_MAX;
}

short NameIncrease::getLostMinNumber(QList<short> numbersInUse)
{
    std::sort(numbersInUse.begin(), numbersInUse.end());
    for (int k = 1; k <= numbersInUse.size(); ++k) {
        if (numbersInUse.at(k - 1) != k)
            return static_cast<short>(k);
    }
    return 0;
}

QString NameIncrease::createName(const QStringList& existingNames, const QString& base)
{
    QList<int> numbers;
    for (const QString& name : existingNames) {
        // The longest tail that reads as a whole number starts at the smallest position.
        for (int start = 0; start < name.size(); ++start) {
            bool ok = false;
            const int value = name.mid(start).toInt(&ok, 10);
            if (!ok)
                continue;
            if (name.left(start) == base)
                numbers.append(value);
            break;
        }
    }
    std::sort(numbers.begin(), numbers.end());
    int next = numbers.size();
    for (int m = 0; m < numbers.size(); ++m) {
        if (numbers.at(m) != m) {
            next = m;
            break;
        }
    }
    return base + QString::number(next);
}

QString NameIncrease::chineseToUnicode(const char* utf8Text)
{
    return chineseToUnicode(QString::fromUtf8(utf8Text ? utf8Text : ""));
}

QString NameIncrease::chineseToUnicode(const QString& text)
{
    return ScriptIdentifier::fromName(text);
}

} // namespace tesk::velk_scope
