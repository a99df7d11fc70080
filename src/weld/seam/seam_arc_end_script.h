#pragma once

#include <memory>

#include <velk_scope/script_writer.h>

#include "foundation/weld_common_datatype.h"

class NodeContext;

// The end of a weld, written where the weld start's seam plan ends an arc
// group: after the last welded segment before a break, or at the first bind
// point of a bind folder. It ends only what the seam strikes: nothing when
// the weld start's settings strike no arc (no process row, arc switched off,
// suppressed, dry run), and the detection thread is stopped only where the
// strikes start one. The lines of each welder form come from
// WelderFormScript.
class SeamArcEndScript
{
public:
    SeamArcEndScript() = delete;

    // `type`: 0 arc (the installation's communication setting picks the I/O
    // or the device form), 1 laser; other values write nothing.
    static void write(const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const NodeContext& tree, int type);

    // True when |value| < 1e-9; a NaN is not zero.
    static bool isZero(double value);
};
