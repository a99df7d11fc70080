/*
 * Tells whether a text may stand in an entry field of a given keyboard kind, by matching it
 * against one pattern per number kind.
 */
#include <QRegularExpression>

#include <velk_scope/keyboard_kind.h>

namespace tesk::velk_scope {

bool keyboardCanType(KeyboardKind kind, const QString& text)
{
    // Every part is optional, so unfinished entries pass too: "", "." and "5." match, while
    // "1.2.3" does not.
    static const QRegularExpression positiveDouble(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    static const QRegularExpression anyDouble(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]*$"));
    switch (kind) {
    case KeyboardKind::PositiveDouble:
        return positiveDouble.match(text).hasMatch();
    case KeyboardKind::Double:
        return anyDouble.match(text).hasMatch();
    case KeyboardKind::Integer:
        return integer.match(text).hasMatch();
    case KeyboardKind::Text:
        return true;
    }
    return false;
}

} // namespace tesk::velk_scope
