#include "DebugOutput.h"

#include <QLoggingCategory>

namespace {

QLoggingCategory::CategoryFilter previousFilter = nullptr;

void filter(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, true);
}

}

void enableDebugOutput()
{
    if (!previousFilter)
        previousFilter = QLoggingCategory::installFilter(filter);
}
