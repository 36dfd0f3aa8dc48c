/*
 * Defines the category that coreLog.h declares, once for the whole program.
 */
#include "coreLog.h"

Q_LOGGING_CATEGORY(lcCore, "vesk.core")
