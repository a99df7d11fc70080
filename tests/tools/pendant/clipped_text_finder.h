#pragma once

#include <QStringList>

class QWidget;

// Finds what a person cannot read whole on a screen: a label, button, check
// box, radio button, selector or entry field whose text needs more room than its
// contents have (the font's advance and height against the style's contents
// rectangle, a button's in the state it is drawn in, checked or pressed), a
// word-wrapped label that leaves punctuation on a line of its own (a colon
// below its words), a picture larger than its label, and any of these
// reaching past a parent that cuts it off (a scrolling area's viewport
// excepted).
// Only what is visible under `top` is looked at; each finding names the
// widget, its text and the room it lacks.
class ClippedTextFinder
{
public:
    static QStringList find(const QWidget* top);
};
