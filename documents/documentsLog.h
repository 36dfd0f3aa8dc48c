#pragma once

#include <QLoggingCategory>

// The diagnostic lines of document generation, under "vesk.documents", so that
// QT_LOGGING_RULES can show or hide them apart from the others.
Q_DECLARE_LOGGING_CATEGORY(lcDocuments)
