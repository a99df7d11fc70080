#pragma once

#include <string>
#include <vector>

class QStringList;

namespace tesk::velk_scope {
class ScriptWriter;
}

// Lines that were built apart, written one after the other: the script
// pieces hand back their lines so that a caller can put its own between
// them.
class ScriptLines
{
public:
    ScriptLines() = delete;

    static void append(tesk::velk_scope::ScriptWriter& writer, const std::vector<std::string>& lines);
    static void append(tesk::velk_scope::ScriptWriter& writer, const QStringList& lines);
};
