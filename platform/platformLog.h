#pragma once

#include <QLoggingCategory>

// The diagnostic lines of office files, the converter and the desktop, under
// "vesk.platform", so that QT_LOGGING_RULES can show or hide them apart from
// the others.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
