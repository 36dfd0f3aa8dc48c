#pragma once

#include <QLoggingCategory>

// The diagnostic lines of the main window, its pages and the translator, under
// "vesk.shell", so that QT_LOGGING_RULES can show or hide them apart from the
// others.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
