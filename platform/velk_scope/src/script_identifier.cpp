/*
 * Turns display names into text usable as script identifiers, and tells whether such text may be
 * declared as a variable. The conversion alone is not enough: its result can still be empty, start
 * with a digit or be a reserved word, which isDeclarable rejects.
 */
#include <algorithm>
#include <array>

#include <velk_scope/script_identifier.h>

namespace tesk::velk_scope {

namespace {

bool isIdentifierUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
        || unit == u'_';
}

// The reserved words of the controller's script language (Lua 5.4).
constexpr std::array<const char*, 22> kReservedWords{"and", "break", "do", "else", "elseif", "end", "false", "for",
    "function", "goto", "if", "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while"};

} // namespace

// Different names can meet in one result: "a b" gives "au20b", and so does the name "au20b".
// Callers that need unique identifiers must count them.
QString ScriptIdentifier::fromName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar ch : name) {
        // Works on UTF-16 units, so a character outside the basic plane becomes two escapes.
        const char16_t unit = ch.unicode();
        if (isIdentifierUnit(unit))
            result.append(ch);
        else
            result.append(QLatin1Char('u')).append(QString::number(static_cast<uint>(unit), 16));
    }
    return result;
}

std::string ScriptIdentifier::fromName(const std::string& utf8Name)
{
    return fromName(QString::fromStdString(utf8Name)).toStdString();
}

bool ScriptIdentifier::isDeclarable(const std::string& identifier)
{
    if (identifier.empty() || (identifier.front() >= '0' && identifier.front() <= '9'))
        return false;
    if (!std::all_of(identifier.begin(), identifier.end(),
            [](char c) { return isIdentifierUnit(static_cast<unsigned char>(c)); }))
        return false;
    return std::none_of(
        kReservedWords.begin(), kReservedWords.end(), [&identifier](const char* word) { return identifier == word; });
}

} // namespace tesk::velk_scope
