#pragma once

#include <QStringList>

class QWidget;

// Finds the boxes a person sees with nothing in them: a frame or bare
// widget that draws itself (a border, a rounded panel: its picture is not
// all one colour) and holds widgets, none of which is shown, as a frame
// whose buttons are all hidden. What never held a widget (a divider, a
// stretch, a picture's place) is left alone. Only what is visible under
// `top` is looked at; each finding names the box and its size.
class EmptyBoxFinder
{
public:
    static QStringList find(const QWidget* top);
};
