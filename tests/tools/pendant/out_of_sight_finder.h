#pragma once

#include <QStringList>

class QWidget;

// Finds the working controls a person cannot reach without scrolling: every
// enabled button, entry field, spin box and selector visible under `top`
// whose rectangle is not wholly inside what each parent shows of it (a
// scrolling area shows its viewport at the present scroll position). The
// rows of item views, which scroll by nature, are left out. Each finding
// names the control and where it lies against the part that hides it.
class OutOfSightFinder
{
public:
    static QStringList find(const QWidget* top);
    // The scrolling areas under `top` that scroll over nothing: their
    // content is taller than the view, yet nothing past the view is shown
    // there (bare containers stretched to fill do not count).
    static QStringList emptyScrolling(const QWidget* top);
    // The scrolling areas under `top` (the screens' own, not lists, tables
    // or text) that must be scrolled sideways to show their content whole:
    // a screen fits the window's width or it cuts something off.
    static QStringList sidewaysScrolling(const QWidget* top);
};
