#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include <velk_scope/program_node.h>

namespace tesk::velk_scope {

// Numbering and naming of program nodes ("Linear_0") and of their script variables.
class NameIncrease
{
public:
    NameIncrease() = delete;

    // The number after the last "_" of the node's title (the whole title when
    // it has no "_"), read as std::stoi reads it. -1 when that text does not
    // start with a number within int range, or when the node has no contribution;
    // -1 cannot collide with the numbers handed out below.
    static int getNodeNumberName(std::shared_ptr<ProgramNode> node);
    // The same, read from a title.
    static int titleNumber(const std::string& title);

    // The number for a new node of a kind: 0 for the first, 0 again when the
    // others are exactly 1..n, otherwise the largest plus one; after 32767 the
    // lowest free number from 0 (numbers never wrap to negative ones).
    static short getNewGussnumberName(QList<short> numbersInUse);

    // The first position k (from 1) at which the k-th smallest number is not k; 0 when none.
    static short getLostMinNumber(QList<short> numbersInUse);

    // `base` followed by the lowest number from 0 up that no name made of
    // `base` and a number carries.
    static QString createName(const QStringList& existingNames, const QString& base);

    // The text made safe for a script identifier, by the host's own rule
    // (ScriptIdentifier::fromName): CJK ideographs and Hangul syllables become
    // "u" and their code in lower-case hex (U+710A -> u710a), as does every
    // other unit that is not an ASCII letter, digit or "_".
    static QString chineseToUnicode(const char* utf8Text);
    static QString chineseToUnicode(const QString& text);
};

} // namespace tesk::velk_scope
