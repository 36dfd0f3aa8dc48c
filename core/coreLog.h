#pragma once

#include <QLoggingCategory>

// The diagnostic lines of the data core, under "vesk.core", so that
// QT_LOGGING_RULES can show or hide them apart from the others.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
