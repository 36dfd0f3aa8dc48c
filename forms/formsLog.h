#pragma once

#include <QLoggingCategory>

// The diagnostic lines of the record forms, under "vesk.forms", so that
// QT_LOGGING_RULES can show or hide them apart from the others.
Q_DECLARE_LOGGING_CATEGORY(lcForms)
