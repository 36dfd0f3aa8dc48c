/*
 * Defines the logging category that the record forms' diagnostic lines go to.
 */
#include "formsLog.h"

Q_LOGGING_CATEGORY(lcForms, "vesk.forms")
