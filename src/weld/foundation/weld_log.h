#pragma once

#include <QLoggingCategory>

// The plug-in's developer traces (factory life, weave parameters, view
// events). Off unless the user turns them on, as with
// QT_LOGGING_RULES="weld.debug=true": a script run must not fill the host's
// standard error. Warnings are always written.
Q_DECLARE_LOGGING_CATEGORY(weldLog)
