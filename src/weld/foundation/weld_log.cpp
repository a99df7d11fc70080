/*
 * Defines the "weld" category with info as its lowest enabled level.
 */
#include "foundation/weld_log.h"

Q_LOGGING_CATEGORY(weldLog, "weld", QtInfoMsg)
