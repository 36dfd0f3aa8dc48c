/*
 * Defines the "vesk.platform" logging category that the header declares.
 */
#include "platformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "vesk.platform")
