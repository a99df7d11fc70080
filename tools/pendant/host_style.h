#pragma once

#include <QString>

class QApplication;

// The pendant's look as one application style sheet. The plug-in's shared
// widgets paint their decorations only under an application style sheet, and
// its screens leave the borders and title markers of their fields to it.
class HostStyle
{
public:
    // The style sheet text; empty only if the resource is missing.
    static QString styleSheet();
    static void apply(QApplication& application);
};
