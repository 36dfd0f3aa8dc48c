/*
 * Defines the category that shellLog.h declares, under the name that rules filter by.
 */
#include "shellLog.h"

Q_LOGGING_CATEGORY(lcShell, "vesk.shell")
