#pragma once

#include <memory>

#include <velk_scope/script_writer.h>

class NodeContext;

// The arc (or laser) struck again inside a seam, after a bind folder or a
// spot or transition point broke it, with the values in force there: those
// of the last weld-parameters node the script writes before it since the
// weld start, else the weld start's own row. Nothing is struck where the weld
// start's settings strike nothing (no row, arc switched off, dry run).
class SeamArcRestartScript
{
public:
    SeamArcRestartScript() = delete;

    // "speedFractionCritical(true)", then the strike; `type`: 0 arc (the
    // installation picks the I/O or the device form), 1 laser, other values
    // strike nothing.
    static void write(const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const NodeContext& tree, int type);
    static void writeArc(const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const NodeContext& tree);
    static void writeLaser(const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const NodeContext& tree);
};
