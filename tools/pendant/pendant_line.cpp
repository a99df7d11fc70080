/*
 * Joins the whole line first, then inserts it once and flushes.
 */
#include "pendant_line.h"

void PendantLine::write(std::ostream& out, const std::string& text)
{
    out << "pendant: " + text + "\n";
    out.flush();
}
