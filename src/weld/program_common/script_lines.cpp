/*
 * Passes ready-made lines to a script writer one at a time in list order, Qt strings converted to
 * UTF-8; an empty list writes nothing.
 */
#include "program_common/script_lines.h"

#include <QStringList>

#include <velk_scope/script_writer.h>

void ScriptLines::append(tesk::velk_scope::ScriptWriter& writer, const std::vector<std::string>& lines)
{
    for (const auto& line : lines)
        writer.appendLine(line);
}

void ScriptLines::append(tesk::velk_scope::ScriptWriter& writer, const QStringList& lines)
{
    for (const QString& line : lines)
        writer.appendLine(line.toStdString());
}
