/*
 * Defines the lcDocuments category that the header declares, under "vesk.documents".
 */
#include "documentsLog.h"

Q_LOGGING_CATEGORY(lcDocuments, "vesk.documents")
