/*
 * Puts the lines that move() writes between weaveStart and weaveEnd in an indented do block;
 * `kind` "SINE" gives weaveStart(weave_SINE_param), so `declaration` must introduce exactly that
 * name.
 */
#include "seam/seam_weave_block.h"

void SeamWeaveBlock::write(const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer,
    const std::string& declaration, const std::string& kind, const std::function<void()>& move)
{
    writer->appendLine("do");
    writer->increaseIndent();
    writer->appendLine(declaration);
    writer->appendLine("weaveStart(weave_" + kind + "_param)");
    move();
    writer->appendLine("weaveEnd()");
    writer->decreaseIndent();
    writer->appendLine("end");
}
