#pragma once

#include <QString>
#include <string>

namespace tesk::velk_scope {

// How a name the user gave (a feature, a node title) is written as an
// identifier in the robot script. The host and the plug-ins share this one
// rule, so a name the host declares is the name a node's lines refer to.
class ScriptIdentifier
{
public:
    ScriptIdentifier() = delete;

    // CJK ideographs (U+4E00..U+9FA5) and Hangul syllables (U+AC00..U+D7AF)
    // become "u" and their code in lower-case hex (U+710A -> u710a); every
    // other UTF-16 unit that is not an ASCII letter, digit or "_" is written
    // the same way, so a user-given name can never bring script text into
    // the robot script.
    static QString fromName(const QString& name);
    static std::string fromName(const std::string& utf8Name);

    // True when `identifier` can stand as a name on its own in the script:
    // not empty, not starting with a digit, not a word of the language.
    static bool isDeclarable(const std::string& identifier);
};

} // namespace tesk::velk_scope
