/*
 * Makes text fit to show on one line by writing line breaks, tabs and other control characters as
 * visible escapes. Each entry point splits the text into whole code points and passes them to
 * shown(), which escapes them one by one.
 */
#include "foundation/shown_text.h"

#include <QVector>

namespace {

// The character as an escape, or nothing when it is shown as it is.
QString escaped(uint character)
{
    switch (character) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    const bool c0 = character < 0x20;
    const bool delOrC1 = character >= 0x7f && character <= 0x9f;
    const bool separator = character == 0x2028 || character == 0x2029;
    if (c0 || delOrC1 || separator)
        return QStringLiteral("\\u%1").arg(character, 4, 16, QLatin1Char('0'));
    return QString();
}

QString shown(const QVector<uint>& characters, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const QString escape = escaped(characters[i]);
        if (!escape.isEmpty()) {
            text += escape;
            continue;
        }
        text += QString::fromUcs4(&characters[i], 1);
    }
    return text;
}

} // namespace

std::string ShownText::of(const std::string& text)
{
    return of(QString::fromStdString(text)).toStdString();
}

QString ShownText::of(const QString& text)
{
    // In UCS-4 a character beyond 16 bits is one element, not a surrogate pair, so neither the
    // loop nor a cut can split it.
    const QVector<uint> characters = text.toUcs4();
    return shown(characters, characters.size());
}

QString ShownText::qText(const std::string& text)
{
    return of(QString::fromStdString(text));
}

// The limit counts characters before escaping, so an escape is never cut in half, but the result
// can be longer than the limit.
std::string ShownText::cut(const std::string& text, std::size_t characters)
{
    const QVector<uint> all = QString::fromStdString(text).toUcs4();
    if (std::size_t(all.size()) <= characters)
        return shown(all, all.size()).toStdString();
    return shown(all, int(characters)).toStdString() + "...";
}
