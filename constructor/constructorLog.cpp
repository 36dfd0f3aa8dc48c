/*
 * Registers the logging category lcConstructor under the name "vesk.constructor".
 */
#include "constructorLog.h"

Q_LOGGING_CATEGORY(lcConstructor, "vesk.constructor")
