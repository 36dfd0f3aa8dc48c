#include "ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace {

// The language whose English name the settings hold ("Russian"); C when
// the name is none the toolkit knows.
QLocale::Language languageNamed(const QString &name)
{
    for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l)
        if (QLocale::languageToString(QLocale::Language(l)) == name)
            return QLocale::Language(l);
    return QLocale::C;
}

}

ToolkitTranslations::ToolkitTranslations(const QString &language)
{
    const QLocale::Language l = languageNamed(language);
    // English is the toolkit's own language.
    if (l == QLocale::C || l == QLocale::English || !QCoreApplication::instance())
        return;
    if (m_translator.load(QLocale(l), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_installed = QCoreApplication::installTranslator(&m_translator);
}

ToolkitTranslations::~ToolkitTranslations()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}
