/*
 * Installs a logging filter once. It first runs any filter that was already installed, then turns
 * debug messages on for the default category and every category named vesk.*.
 */
#include "DebugOutput.h"

#include <QLoggingCategory>

namespace {

QLoggingCategory::CategoryFilter previousFilter = nullptr;

void filter(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    const char *name = category->categoryName();
    if (qstrcmp(name, "default") == 0 || qstrncmp(name, "vesk.", 5) == 0)
        category->setEnabled(QtDebugMsg, true);
}

}

void enableDebugOutput()
{
    // A second call does nothing; installing again would make filter chain to itself.
    if (!previousFilter)
        previousFilter = QLoggingCategory::installFilter(filter);
}
